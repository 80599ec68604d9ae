// The first start after the upgrade on a database file of the old layout, through the program's
// own start-up (the entry's set-up, the Application, its root and pages) in an offscreen window:
// the splash covers the pages with the conversion's progress while the file converts on the
// database's worker, the window keeps drawing meanwhile, and the pages come up once it is done.
// The secure store is a fake handler of its channel; every other plug-in is absent.

#include "app/startup/application.h"
#include "bervasto/channels/channel_hub.h"
#include "bervasto/channels/method_channel.h"
#include "bervasto/module.h"
#include "bervasto/protocol/channels.h"
#include "core/db/app_database.h"
#include "core/db/open_database.h"
#include "core/platform/app_messenger.h"
#include "core/providers/core_providers.h"
#include "core/ui/module_setup.h"
#include "features/updates/application/update_providers.h"
#include "features/updates/application/update_service.h"
#include "support/run.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace bervasto {
namespace {

namespace secure_storage = protocol::secure_storage;

const QString kKey = QStringLiteral("c29tZS1kYXRhYmFzZS1rZXktb2YtdGhlLXRlc3Q=");
constexpr int kDocuments = 1200;
constexpr qsizetype kDocumentBytes = qsizetype(16) * 1024;

// What the program asks of the engine: its view, the channels, a scope and the assets. As in the
// engine, the scope outlives the view.
class TestModuleContext final : public engine::ModuleContext {
public:
    TestModuleContext(QQuickView& view, channels::ChannelHub& hub, QObject& scope)
        : view_(view)
        , hub_(hub)
        , scope_(scope)
    {
    }
    QStringList arguments() const override { return {}; }
    // The build tree's: its "assets" folder holds the fonts.
    QString assetFolder() const override { return QDir(QStringLiteral(BERVASTO_ASSETS_DIR "/..")).absolutePath(); }
    QString assetPath(const QString& key) const override { return assetFolder() + u'/' + key; }
    QQuickView* view() const override { return &view_; }
    channels::BinaryMessenger& messenger() const override { return hub_.module(); }
    QObject* scope() const override { return &scope_; }
    void exit(int code) const override { exitCode = code; }

    mutable std::optional<int> exitCode;

private:
    QQuickView& view_;
    channels::ChannelHub& hub_;
    QObject& scope_;
};

// The secure store's plug-in side: texts by key in memory.
void answerSecureStore(channels::ChannelHub& hub, const std::shared_ptr<QVariantMap>& stored)
{
    channels::MethodChannel(hub.platform(), QString::fromLatin1(secure_storage::channel))
        .setMethodCallHandler([stored](const channels::MethodCall& call, const channels::MethodReply& reply) {
            const QVariantMap arguments = call.arguments.toMap();
            const QString key = arguments.value(QString::fromLatin1(secure_storage::key)).toString();
            if (call.method == QLatin1String(secure_storage::read))
                reply.success(stored->value(key));
            else if (call.method == QLatin1String(secure_storage::write)) {
                stored->insert(key, arguments.value(QString::fromLatin1(secure_storage::value)));
                reply.success();
            } else if (call.method == QLatin1String(secure_storage::remove)) {
                stored->remove(key);
                reply.success();
            } else
                reply.notImplemented();
        });
}

// A file as the program before pointer-map pages made it: every table, documents over many
// transactions' worth of the copy, and no pointer-map pages.
void makeOldLayoutFile(const QString& path)
{
    auto db = openAppDatabaseAt(path, kKey);
    test::await(db->transaction([](Transaction& tx) {
        const QByteArray scan(kDocumentBytes, 's');
        for (int i = 0; i < kDocuments; ++i)
            tx.into(DocumentsTable())
                .insert(DocumentsCompanion::insert({ .id = QStringLiteral("d%1").arg(i),
                    .updatedAt = QStringLiteral("%1:0:dev-old").arg(1'700'000'000'000 + i),
                    .deviceId = QStringLiteral("dev-old"),
                    .caseId = QStringLiteral("case-%1").arg(i % 40),
                    .fileName = QStringLiteral("مسح-%1.png").arg(i),
                    .mimeType = QStringLiteral("image/png"),
                    .sizeBytes = kDocumentBytes,
                    .bytes = scan,
                    .addedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000 + i) }));
    }),
        test::scaledMs(120'000));
    test::await(db->directStatement(QStringLiteral("PRAGMA auto_vacuum = NONE;")));
    test::await(db->directStatement(QStringLiteral("VACUUM;")), test::scaledMs(120'000));
    test::await(db->close());
}

QQuickItem* findItem(QQuickItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

// A shown item of that name in the window, or null.
QQuickItem* shownItem(QQuickView& view, const QString& name)
{
    QQuickItem* found = findItem(view.contentItem(), name);
    return found && found->isVisible() ? found : nullptr;
}

class ConversionSplashTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The user's folders, the program's private run folder and the Documents folder: the
        // test's own, made before anything reads them.
        home = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(home->isValid());
        ASSERT_TRUE(QDir(home->path()).mkpath(QStringLiteral("Documents")));
        ASSERT_TRUE(QDir(home->path()).mkpath(QStringLiteral("config")));
        ASSERT_TRUE(QDir(home->path()).mkpath(QStringLiteral("runtime")));
        QFile::setPermissions(home->filePath(QStringLiteral("runtime")),
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("HOME", home->path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home->filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", home->filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_RUNTIME_DIR", home->filePath(QStringLiteral("runtime")).toUtf8());
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "startup_conversion_tests";
        static char* argv[] = { name, nullptr };
        application = std::make_unique<QGuiApplication>(argc, argv);
    }
    static void TearDownTestSuite()
    {
        application.reset();
        home.reset();
    }

    static inline std::unique_ptr<QTemporaryDir> home;
    static inline std::unique_ptr<QGuiApplication> application;
};

TEST_F(ConversionSplashTest, TheSplashShowsTheConversionFromStartToEndAndThePagesComeUpAfter)
{
    const QString path = databaseFilePath(home->filePath(QStringLiteral("Documents")));
    ASSERT_EQ(documentsDatabasePath(), path) << "the program would open another file";
    makeOldLayoutFile(path);

    channels::ChannelHub hub;
    auto stored = std::make_shared<QVariantMap>(QVariantMap {
        { QStringLiteral("db_key"), kKey }, { QStringLiteral("device_id"), QStringLiteral("device-of-the-test") } });
    answerSecureStore(hub, stored);

    // The set-up of the module's entry, then the program's start-up.
    QObject scope;
    QQuickView view;
    view.resize(1280, 720);
    TestModuleContext context(view, hub, scope);
    platform::setAppMessenger(&hub.module());
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    setUpUiModule(*view.engine());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.show();
    auto* program = new Application(context);
    // No feed: nothing goes to the network.
    program->container().overrideWithValue(updateServiceProvider,
        std::make_shared<const UpdateService>(
            QString(), UpdateService::kDeadline, UpdateService::kMaxBody, std::nullopt));

    // What each drawn frame showed of the conversion, and the shares the program reported.
    std::vector<double> painted;
    bool paintedAfterTheEnd = false;
    QObject watcher;
    QObject::connect(
        &view, &QQuickWindow::frameSwapped, &watcher,
        [&] {
            if (QQuickItem* bar = shownItem(view, QStringLiteral("conversionBar")))
                painted.push_back(bar->property("value").toDouble());
            else if (!painted.empty())
                paintedAfterTheEnd = true;
        },
        Qt::QueuedConnection);
    std::vector<double> reported;
    bool ended = false;
    QObject::connect(program, &Application::conversionChanged, &watcher, [&] {
        if (program->converting())
            reported.push_back(program->conversionDone());
        else if (!reported.empty())
            ended = true;
    });
    program->start();

    QElapsedTimer clock;
    clock.start();
    const auto spinUntil = [&](const std::function<bool()>& done, const char* what) {
        while (!done()) {
            if (context.exitCode)
                return ::testing::AssertionFailure() << "start-up ended with " << *context.exitCode;
            if (clock.elapsed() > test::scaledMs(300'000))
                return ::testing::AssertionFailure() << "no " << what << ": " << reported.size() << " reports, "
                                                     << painted.size() << " frames of the splash's progress";
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        }
        return ::testing::AssertionSuccess();
    };
    const auto pagesShown = [&] {
        return shownItem(view, QStringLiteral("navigationRail")) || shownItem(view, QStringLiteral("navigationBar"));
    };
    ASSERT_TRUE(spinUntil([&] { return program->ready(); }, "pages made"));
    // A statement of the program's own runs after the opening, conversion included: by its answer
    // every report of the conversion has reached this thread.
    const auto database = program->container().read(appDatabaseProvider);
    EXPECT_EQ(test::await(database->directSelect(QStringLiteral("PRAGMA auto_vacuum;")), test::scaledMs(300'000))
                  .value(0)
                  .first(),
        SqlValue(2))
        << "the file has pointer-map pages";
    ASSERT_TRUE(spinUntil(
        [&] {
            return pagesShown() && !shownItem(view, QStringLiteral("conversionProgress"))
                && (painted.empty() || paintedAfterTheEnd);
        },
        "pages shown after the conversion"));
    EXPECT_TRUE(ended || reported.empty()) << "the conversion's end was never reported";

    ASSERT_FALSE(reported.empty()) << "the conversion was never reported";
    EXPECT_EQ(reported.front(), 0.0) << "the progress starts at nothing done";
    EXPECT_EQ(reported.back(), 1.0) << "the progress ends with everything done";
    std::vector<double> between;
    for (double done : reported) {
        if (done > 0 && done < 1 && (between.empty() || done > between.back()))
            between.push_back(done);
    }
    EXPECT_GE(between.size(), 3u) << "several steps between the start and the end";
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end())) << "the share done never goes back";

    // The window drew while the worker converted: frames showed the bar at more than one share.
    ASSERT_FALSE(painted.empty()) << "no frame showed the conversion's progress";
    EXPECT_TRUE(std::is_sorted(painted.begin(), painted.end()));
    EXPECT_LT(painted.front(), 1.0) << "the splash was first drawn only once the conversion had finished";
    EXPECT_GT(std::count_if(painted.begin(), painted.end(), [&](double v) { return v != painted.front(); }), 0)
        << "every frame of the splash showed the same share: the window did not draw while the file converted";

    // Every record came through.
    EXPECT_EQ(test::await(database->directSelect(QStringLiteral("SELECT count(*) FROM documents;"))).value(0).first(),
        SqlValue(kDocuments));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral("-convert")));
    // The start-up goes on to read the clock's seed from the converted file; it ends before the
    // program does, or its read would be left waiting on a closed database.
    const auto hlc = program->container().read(hlcProvider);
    EXPECT_TRUE(spinUntil([&] { return !hlc->held(); }, "the clock's seed read"));
}

} // namespace
} // namespace bervasto
