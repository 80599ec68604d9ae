// Qt Quick Tests of the program's root (app/BervastoApp.qml) as it ships: the theme mode setting
// and the system's colours decide the theme, offscreen, over the lock's providers in memory. The
// start-up never becomes ready here, so no page is made.

#include "app/lock/lock_module.h"
#include "app/settings/theme_mode.h"
#include "app/startup/application.h"
#include "bervasto/channels/channel_hub.h"
#include "bervasto/module.h"
#include "core/di/qml/qml_adaptors.h"
#include "lock/lock_world.h"
#include "support/quick_engine.h"
#include "support/quick_setup.h"

#include <QObject>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

namespace {

// What the application object asks of the engine before it starts: a scope and a messenger.
class IdleModuleContext final : public bervasto::engine::ModuleContext {
public:
    QStringList arguments() const override { return {}; }
    QString assetFolder() const override { return {}; }
    QString assetPath(const QString&) const override { return {}; }
    QQuickView* view() const override { return nullptr; }
    bervasto::channels::BinaryMessenger& messenger() const override { return hub_.module(); }
    QObject* scope() const override { return &scope_; }
    void exit(int) const override { }

private:
    mutable bervasto::channels::ChannelHub hub_;
    mutable QObject scope_;
};

class RootHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* themeMode READ themeMode CONSTANT)
    Q_PROPERTY(QObject* startup READ startup CONSTANT)

public:
    RootHarness(QQmlEngine* engine, QObject* parent)
        : QObject(parent)
        , application_(std::make_unique<bervasto::Application>(context_))
    {
        bervasto::setUpLockModule(*engine, world_.container);
        themeMode_ = bervasto::di::makeHandle(world_.container, bervasto::themeModeProvider, this);
    }
    ~RootHarness() override { delete themeMode_; }

    QObject* themeMode() const { return themeMode_; }
    QObject* startup() const { return application_.get(); }
    // As the settings screen sets it: 0 system, 1 light, 2 dark.
    Q_INVOKABLE void setMode(int index) { world_.container.notifier(bervasto::themeModeProvider).setIndex(index); }

private:
    bervasto::test::LockWorld world_;
    IdleModuleContext context_;
    std::unique_ptr<bervasto::Application> application_;
    QObject* themeMode_ = nullptr;
};

} // namespace

class RootThemeSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { bervasto::test::setUpQuickTestApplication(); }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        bervasto::test::setUpShellEngine(*engine);
        bervasto::test::makeHarness<RootHarness>(*engine);
    }
    void cleanupTestCase() { bervasto::test::endHarnesses<RootHarness>(); }
};

QUICK_TEST_MAIN_WITH_SETUP(root_theme_quick_tests, RootThemeSetup)

#include "root_theme_quick_main.moc"
