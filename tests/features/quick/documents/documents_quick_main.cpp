// Qt Quick Tests of the case documents section and the scan screen, each over a real encrypted
// database of its own, with the file dialogs and the opener in the test's hands.

#include "features/documents/application/document_sources.h"
#include "features/documents/application/documents_controller.h"
#include "features/documents/application/documents_providers.h"
#include "features/documents/data/documents_repository.h"
#include "features/scan/photo_files.h"
#include "support/fake_clock.h"
#include "support/fake_document_sources.h"
#include "support/quick_engine.h"
#include "support/quick_features.h"
#include "support/quick_setup.h"

#include <QBuffer>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QObject>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <sys/stat.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr qint64 kClockMillis = 1'760'000'000'000;

using TestSources = bervasto::test::FakeDocumentSources;

class DocumentsHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString screenshotDir READ screenshotDir CONSTANT)
    Q_PROPERTY(QStringList launched READ launched)
    Q_PROPERTY(qint64 clockMillis READ clockMillis CONSTANT)
    // The last settle() whose database round trips have all come back.
    Q_PROPERTY(int settled READ settled NOTIFY settledChanged)

public:
    DocumentsHarness(QQmlEngine* engine, QObject* parent)
        : QObject(parent)
        , records_(engine, QStringLiteral("documents"))
    {
        QDir().mkpath(screenshotDir());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
        chmod(QFile::encodeName(runtime_.path()).constData(), 0700);
        freshDatabase();
    }
    bervasto::di::ProviderContainer& container() { return records_.container(); }
    QString screenshotDir() const { return QStringLiteral(BERVASTO_SCREENSHOT_DIR); }
    QStringList launched() const { return sources_->launched; }
    qint64 clockMillis() const { return kClockMillis; }
    int settled() const { return settled_; }

    // Starts settleDatabase() on the current database; gives the number settled reaches when done.
    Q_INVOKABLE int settle()
    {
        const int number = ++settles_;
        writes_.push_back(runSettle(number));
        return number;
    }

    Q_INVOKABLE void freshDatabase()
    {
        sources_ = std::make_shared<TestSources>();
        records_.next([this](bervasto::test::QuickRecords& records) {
            records.container.overrideWith(bervasto::documentSourcesProvider,
                [s = sources_](bervasto::di::Ref) -> std::shared_ptr<const bervasto::DocumentSources> { return s; });
            records.container.overrideWith(
                bervasto::clockProvider, [](bervasto::di::Ref) -> std::shared_ptr<const bervasto::Clock> {
                    return std::make_shared<bervasto::test::FakeClock>(kClockMillis);
                });
        });
    }

    // A file of `size` bytes the file dialog hands over next ("" for a cancelled dialog).
    Q_INVOKABLE QString offerFile(const QString& name, qint64 size)
    {
        if (name.isEmpty()) {
            sources_->file.reset();
            return {};
        }
        QString path = files_.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(size, 'd'));
        sources_->file = path;
        return path;
    }
    // A photo of a light sheet on a dark desk, as the image picker hands it over next.
    Q_INVOKABLE void offerPhoto(int width, int height) { sources_->image = writePhoto(width, height); }
    Q_INVOKABLE QByteArray photoBytes(int width, int height) const { return paintPhoto(width, height); }
    // A colour photo of that size and format (as QImageWriter names it) the picker hands over
    // next; false when this build cannot write the format.
    Q_INVOKABLE bool offerPhotoFile(const QString& format, int width, int height)
    {
        const QByteArray bytes
            = bervasto::test::encodedAs(bervasto::test::sheetOnDesk({ width, height }), format.toLatin1().constData());
        return !bytes.isEmpty() && offerBytes(QStringLiteral("photo.") + format, bytes);
    }
    // A PNG damaged in its header, as the picker hands it over next.
    Q_INVOKABLE bool offerDamagedPhoto()
    {
        return offerBytes(QStringLiteral("damaged.png"), bervasto::test::damagedPng());
    }

    // Stores a document with these bytes through the controller, added at the clock's time.
    Q_INVOKABLE void storeDocument(const QString& caseId, const QString& fileName, const QByteArray& bytes)
    {
        const auto document = bervasto::Document::create(
            caseId, fileName, bytes.size(), QDateTime::fromMSecsSinceEpoch(kClockMillis), std::nullopt);
        writes_.push_back(container().read(bervasto::documentsControllerProvider)->add(document, bytes));
    }

signals:
    void settledChanged();

private:
    QCoro::Task<void> runSettle(int number)
    {
        co_await bervasto::test::settleDatabase(records_.current().database);
        settled_ = std::max(settled_, number);
        emit settledChanged();
    }

    bool offerBytes(const QString& name, const QByteArray& bytes)
    {
        const QString path = files_.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
        sources_->image = path;
        return true;
    }
    static QByteArray paintPhoto(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB888);
        image.fill(QColor(40, 38, 36));
        for (int y = height / 5; y < 4 * height / 5; ++y)
            for (int x = width / 4; x < 3 * width / 4; ++x)
                image.setPixelColor(
                    x, y, (y / 6) % 4 == 0 && x > width / 3 ? QColor(60, 60, 60) : QColor(236, 234, 228));
        QByteArray out;
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "png").write(image);
        return out;
    }
    QString writePhoto(int width, int height)
    {
        QString path = files_.filePath(QStringLiteral("photo-%1x%2.png").arg(width).arg(height));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(paintPhoto(width, height));
        return path;
    }

    QTemporaryDir files_;
    QTemporaryDir runtime_;
    std::shared_ptr<TestSources> sources_;
    std::vector<QCoro::Task<void>> writes_;
    int settles_ = 0;
    int settled_ = 0;
    bervasto::test::QuickRecordsSeries records_;
};

} // namespace

class DocumentsTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { bervasto::test::setUpQuickTestApplication(); }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        bervasto::test::setUpShellEngine(*engine);
        auto& harness = bervasto::test::makeHarness<DocumentsHarness>(*engine);
        // The shell's home tab and the devices screen need more than these records.
        bervasto::test::setUpQuickFeatures(*engine, harness.container(), { "home", "sync" });
    }
    void cleanupTestCase() { bervasto::test::endHarnesses<DocumentsHarness>(); }
};

QUICK_TEST_MAIN_WITH_SETUP(documents_quick_tests, DocumentsTestSetup)

#include "documents_quick_main.moc"
