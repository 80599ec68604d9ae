#include "app/startup/startup_failure.h"

#include "core/db/database_key.h"
#include "core/platform/secure_key_store.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QQuickView>

namespace bervasto {

namespace {

// Closing the window ends the program with 1; Qt's own close of the last window would end it
// with 0.
class ExitOnClose final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close) {
            event->ignore();
            QCoreApplication::exit(1);
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

StartupFailure generalStartupFailure()
{
    return { QStringLiteral("حدث خطأ أثناء بدء البرنامج."), QStringLiteral("أعد تشغيل الجهاز ثم حاول مرة أخرى.") };
}

StartupFailure instanceUnreachableFailure()
{
    return { QStringLiteral("البرنامج مفتوح بالفعل لكنه لا يستجيب."),
        QStringLiteral("أغلق البرنامج المفتوح أو أعد تشغيل الجهاز، ثم حاول مرة أخرى.") };
}

StartupFailure describeStartupFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(std::move(error));
    } catch (const MissingDatabaseKeyException&) {
        return { QStringLiteral("مفتاح قاعدة البيانات غير موجود في سلسلة المفاتيح، فلا يمكن فتح البيانات المحفوظة."),
            QStringLiteral("استرجع بياناتك من نسخة احتياطية: انقل الملف bervasto.db من مجلد المستندات إلى مكان "
                           "آخر، ثم شغّل البرنامج واستورد النسخة من الإعدادات.") };
    } catch (const SecureStoreException& e) {
        if (e.code() == QLatin1String("locked")) {
            return { QStringLiteral("سلسلة المفاتيح مقفلة، فلا يمكن قراءة مفتاح قاعدة البيانات."),
                QStringLiteral("افتح سلسلة المفاتيح بكلمة مرور الدخول، ثم شغّل البرنامج مرة أخرى.") };
        }
        if (e.code() == QLatin1String("unavailable") || e.code() == QLatin1String("missing")) {
            return { QStringLiteral("لا توجد خدمة لحفظ المفاتيح على هذا الجهاز."),
                QStringLiteral("سجّل الدخول إلى سطح المكتب أو شغّل خدمة سلسلة المفاتيح، ثم شغّل البرنامج مرة أخرى.") };
        }
        if (e.code() == QLatin1String("denied")) {
            return { QStringLiteral("رُفض وصول البرنامج إلى سلسلة المفاتيح."),
                QStringLiteral("اسمح للبرنامج بالوصول إلى سلسلة المفاتيح، ثم شغّله مرة أخرى.") };
        }
        return { QStringLiteral("تعذّرت قراءة سلسلة المفاتيح."),
            QStringLiteral("تأكد أن سلسلة المفاتيح تعمل ومفتوحة، ثم شغّل البرنامج مرة أخرى.") };
    } catch (...) {
        return generalStartupFailure();
    }
}

QQuickView* showStartupFailure(QQmlEngine& engine, const StartupFailure& failure)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return nullptr;
    auto* window = new QQuickView(&engine, nullptr);
    window->setTitle(QStringLiteral("Bervasto"));
    window->setResizeMode(QQuickView::SizeViewToRootObject);
    window->setInitialProperties(
        { { QStringLiteral("reason"), failure.reason }, { QStringLiteral("advice"), failure.advice } });
    window->setSource(QUrl(QStringLiteral("qrc:/Bervasto/App/StartupFailure.qml")));
    window->installEventFilter(new ExitOnClose(window));
    window->show();
    window->requestActivate();
    return window;
}

} // namespace bervasto
