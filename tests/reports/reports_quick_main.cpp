// Qt Quick Tests of the report screen over a real encrypted database, with the printing plug-in on
// the other side of a channel hub, so its print action opens the real preview dialog offscreen.

#include "bervasto/channels/channel_hub.h"
#include "core/platform/app_messenger.h"
#include "core/providers/core_providers.h"
#include "features/cases/application/cases_controller.h"
#include "features/cases/application/cases_providers.h"
#include "features/cases/domain/legal_case.h"
#include "features/payments/application/payments_controller.h"
#include "features/payments/application/payments_providers.h"
#include "features/payments/domain/payment.h"
#include "features/reports/presentation/reports_qml.h"
#include "features/sessions/application/sessions_controller.h"
#include "features/sessions/application/sessions_providers.h"
#include "features/sessions/domain/session.h"
#include "printing/printing_plugin.h"
#include "support/fake_clock.h"
#include "support/quick_engine.h"
#include "support/quick_setup.h"

#include <QApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>
#include <vector>

namespace {

class ReportsHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString screenshotDir READ screenshotDir CONSTANT)

public:
    ReportsHarness(QQmlEngine* engine, QObject* parent)
        : QObject(parent)
        , records_(engine, QStringLiteral("reports"))
    {
        QDir().mkpath(screenshotDir());
        bervasto::platform::setAppMessenger(&hub_.module());
        freshDatabase();
    }
    ~ReportsHarness() override { bervasto::platform::setAppMessenger(nullptr); }

    bervasto::di::ProviderContainer& container() { return records_.container(); }
    QString screenshotDir() const { return QStringLiteral(BERVASTO_SCREENSHOT_DIR); }

    Q_INVOKABLE void freshDatabase()
    {
        clock_ = std::make_shared<bervasto::test::FakeClock>(QDateTime::currentMSecsSinceEpoch());
        records_.next([clock = clock_](bervasto::test::QuickRecords& records) {
            records.container.overrideWithValue(bervasto::clockProvider, std::shared_ptr<const bervasto::Clock>(clock));
        });
    }
    // The injected clock, which starts at the wall clock's time and moves only here.
    Q_INVOKABLE void setNow(const QDateTime& now) { clock_->set(now); }

    // A case with an agreed fee (none when negative); gives its id.
    Q_INVOKABLE QString writeCase(double fee, bool deleted)
    {
        auto legalCase = bervasto::LegalCase::create();
        if (fee >= 0)
            legalCase.feeAmount = fee;
        const auto controller = container().read(bervasto::casesControllerProvider);
        writes_.push_back(write(controller->add(legalCase)));
        if (deleted)
            writes_.push_back(write(controller->remove(legalCase.id)));
        return legalCase.id;
    }

    // `count` weekly hearings of a case.
    Q_INVOKABLE void writeSessions(const QString& caseId, int count)
    {
        const auto controller = container().read(bervasto::sessionsControllerProvider);
        for (int i = 0; i < count; ++i) {
            writes_.push_back(write(controller->add(bervasto::Session::create(
                caseId, QDateTime(QDate(2025, 11, 9).addDays(qint64(-7) * i), QTime(10, 30))))));
        }
    }

    Q_INVOKABLE void writePayment(const QString& caseId, double amount)
    {
        writes_.push_back(write(
            container().read(bervasto::paymentsControllerProvider)->add(bervasto::Payment::create(caseId, amount))));
    }

    // The preview dialog of the printing plug-in: whether it is open, its painted pages, closing it.
    Q_INVOKABLE int previewPages() const
    {
        QPrintPreviewDialog* dialog = plugin_.dialog();
        QPrintPreviewWidget* preview = dialog ? dialog->findChild<QPrintPreviewWidget*>() : nullptr;
        return preview ? preview->pageCount() : -1;
    }
    // The open preview's document printed to a PDF and read back with pdftotext, NFKC-normalised
    // (it gives Arabic presentation forms); empty without a preview.
    Q_INVOKABLE QString previewText()
    {
        QPrintPreviewDialog* dialog = plugin_.dialog();
        if (!dialog)
            return {};
        const QString pdf = QDir(screenshotDir()).filePath(QStringLiteral("preview.pdf"));
        QFile::remove(pdf);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        emit dialog->paintRequested(&printer);
        QProcess text;
        text.start(QStringLiteral("pdftotext"), { QStringLiteral("-raw"), pdf, QStringLiteral("-") });
        if (!text.waitForFinished(10000) || text.exitCode() != 0)
            return QStringLiteral("pdftotext failed");
        return QString::fromUtf8(text.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    }
    Q_INVOKABLE void closePreview(const QString& shot)
    {
        if (QPrintPreviewDialog* dialog = plugin_.dialog()) {
            if (!shot.isEmpty())
                dialog->grab().save(QDir(screenshotDir()).filePath(shot));
            dialog->reject();
        }
    }

private:
    static QCoro::Task<void> write(QCoro::Task<void> task) { co_await std::move(task); }

    std::shared_ptr<bervasto::test::FakeClock> clock_;
    bervasto::channels::ChannelHub hub_;
    bervasto::plugins::PrintingPlugin plugin_ { hub_.platform(), nullptr };
    std::vector<QCoro::Task<void>> writes_;
    bervasto::test::QuickRecordsSeries records_;
};

} // namespace

class ReportsTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { bervasto::test::setUpQuickTestApplication(); }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        bervasto::test::setUpShellEngine(*engine);
        bervasto::test::makeHarness<ReportsHarness>(*engine);
        bervasto::setUpReportsFeature(*engine);
    }
    void cleanupTestCase() { bervasto::test::endHarnesses<ReportsHarness>(); }
};

int main(int argc, char** argv)
{
    // The preview dialog is a widget: the test runs under a QApplication, as the program does.
    QApplication app(argc, argv);
    ReportsTestSetup setup;
    return quick_test_main_with_setup(argc, argv, "reports_quick_tests", nullptr, &setup);
}

#include "reports_quick_main.moc"
