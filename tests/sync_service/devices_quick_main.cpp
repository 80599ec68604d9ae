// Qt Quick Tests of the devices screen: the screen runs over this device's whole stack, and a
// second device (driven from here) shares the pretend network with it over loopback links.

#include "core/di/qml/qml_scope.h"
#include "features/sync/presentation/devices_qml.h"
#include "support/quick_engine.h"
#include "support/quick_setup.h"
#include "support/typing.h"
#include "sync_stack.h"

#include <QDir>
#include <QObject>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <memory>
#include <vector>

namespace {

class DevicesHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString screenshotDir READ screenshotDir CONSTANT)

public:
    explicit DevicesHarness(QQmlEngine* engine, QObject* parent)
        : QObject(parent)
        , engine_(engine)
    {
        QDir().mkpath(screenshotDir());
        fresh();
    }
    QString screenshotDir() const { return QStringLiteral(BERVASTO_SCREENSHOT_DIR); }
    bervasto::di::ProviderContainer& container() { return here().container; }

    // Both devices anew, synchronisation off on this one and on on the other.
    Q_INVOKABLE void fresh()
    {
        const int n = int(stacks_.size());
        auto network = std::make_shared<bervasto::test::PretendNetwork>();
        stacks_.push_back(std::make_unique<bervasto::test::Stack>(
            QStringLiteral("dev-here"), dir_.filePath(QStringLiteral("here-%1.db").arg(n)), network));
        peers_.push_back(std::make_unique<bervasto::test::Stack>(
            QStringLiteral("dev-peer"), dir_.filePath(QStringLiteral("peer-%1.db").arg(n)), network));
        peer().rename(QStringLiteral("مكتب <b>الزمالك</b> الطويل الاسم جدا جدا جدا جدا جدا جدا"));
        peer().enable(true);
        if (engine_)
            bervasto::di::setQmlContainer(*engine_, container());
    }
    // Types `text` into the window with the focus, a key per character (Arabic too).
    Q_INVOKABLE void type(const QString& text) const { bervasto::test::typeIntoFocusWindow(text); }
    Q_INVOKABLE QString peerShowsCode() { return peer().service()->showPairingCode(); }
    Q_INVOKABLE QString hereName() { return here().keyStore->values.value(bervasto::kSyncDeviceNameKey); }
    Q_INVOKABLE QString hereEnabled() { return here().keyStore->values.value(bervasto::kSyncEnabledKey); }
    Q_INVOKABLE int herePairedCount() { return int(here().paired().size()); }
    Q_INVOKABLE int peerPairedCount() { return int(peer().paired().size()); }
    Q_INVOKABLE bool herePending() { return here().service()->pendingPairingCode().has_value(); }
    Q_INVOKABLE QString herePendingCode() { return here().service()->pendingPairingCode().value_or(QString()); }
    Q_INVOKABLE bool peerSeesHere() { return peer().found(QStringLiteral("dev-here")).has_value(); }
    // The other device enters `code` for this one, as its user would; true when it paired.
    Q_INVOKABLE bool peerTriesCode(const QString& code)
    {
        const auto target = peer().found(QStringLiteral("dev-here"));
        return target && bervasto::test::await(peer().service()->pairByEntering(code, *target));
    }
    Q_INVOKABLE bool peerConnected() { return peer().isConnectedTo(QStringLiteral("dev-here")); }
    // A device paired earlier whose name was stored empty.
    Q_INVOKABLE void rememberNameless(const QString& deviceId)
    {
        bervasto::test::await(bervasto::PairedDevicesStore(here().keyStore)
                                  .upsert(bervasto::PairedDevice { deviceId, QString(), QStringLiteral("c2VjcmV0") }));
    }

private:
    bervasto::test::Stack& here() { return *stacks_.back(); }
    bervasto::test::Stack& peer() { return *peers_.back(); }

    QPointer<QQmlEngine> engine_;
    QTemporaryDir dir_;
    std::vector<std::unique_ptr<bervasto::test::Stack>> stacks_;
    std::vector<std::unique_ptr<bervasto::test::Stack>> peers_;
};

} // namespace

class DevicesTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { bervasto::test::setUpQuickTestApplication(); }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        bervasto::test::setUpShellEngine(*engine);
        bervasto::test::makeHarness<DevicesHarness>(*engine);
        bervasto::setUpSyncFeature(*engine);
    }
    void cleanupTestCase() { bervasto::test::endHarnesses<DevicesHarness>(); }
};

QUICK_TEST_MAIN_WITH_SETUP(devices_quick_tests, DevicesTestSetup)

#include "devices_quick_main.moc"
