// Qt Quick Tests of the settings screen: the real modules and router, offscreen, over a real
// encrypted database, an in-memory key store, and the file dialogs answered on their channel.
#include "app/lock/lock_module.h"
#include "app/settings/settings_qml.h"
#include "bervasto/channels/channel_hub.h"
#include "bervasto/channels/method_channel.h"
#include "bervasto/protocol/channels.h"
#include "core/db/app_database.h"
#include "core/db/open_database.h"
#include "core/platform/app_messenger.h"
#include "core/providers/lock_providers.h"
#include "core/security/app_lock.h"
#include "core/security/local_biometric_auth.h"
#include "features/backup/application/backup_service.h"
#include "features/cases/application/cases_controller.h"
#include "features/cases/application/cases_providers.h"
#include "features/cases/domain/legal_case.h"
#include "security/fake_windows_hello.h"
#include "support/fake_clock.h"
#include "support/memory_key_store.h"
#include "support/quick_engine.h"
#include "support/quick_features.h"
#include "support/quick_records.h"
#include "support/quick_setup.h"
#include "support/run.h"
#include "support/stand_in_screens.h"

#include <QCryptographicHash>
#include <QFile>
#include <QObject>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest>

#include <future>
#include <memory>
#include <vector>

namespace {

using namespace bervasto;
namespace proto = protocol::file_selector;

// One test's world: the database, the key store behind both the lock and the settings, a fixed
// clock and the version the program reports.
struct SettingsWorld {
    explicit SettingsWorld(int n, const QString& version)
        : records(QStringLiteral("settings-%1").arg(n))
    {
        di::ProviderContainer& c = records.container;
        c.overrideWithValue(keyStoreProvider, std::shared_ptr<KeyStore>(store));
        c.overrideWithValue(applock::keyStoreProvider, std::shared_ptr<KeyStore>(store));
        c.overrideWithValue(applock::biometricAuthProvider,
            std::shared_ptr<BiometricAuth>(std::make_shared<LocalBiometricAuth>(hello)));
        c.overrideWithValue(clockProvider, std::shared_ptr<const Clock>(clock));
        if (version.isEmpty())
            c.overrideWith(packageInfoProvider, [](di::Ref) { return noVersion(); });
        else
            c.overrideWithValue(packageInfoProvider, PackageInfo { version, QStringLiteral("7") });
    }
    static QCoro::Task<PackageInfo> noVersion() { throw AppException(QStringLiteral("no version resource")); }

    std::shared_ptr<test::MemoryKeyStore> store = std::make_shared<test::MemoryKeyStore>();
    std::shared_ptr<test::FakeWindowsHello> hello = std::make_shared<test::FakeWindowsHello>();
    // 14 November 2023, 22:13:20 UTC.
    std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>(1'700'000'000'000);
    test::QuickRecords records;
};

class SettingsHarness : public QObject {
    Q_OBJECT
    // What the next open and save dialogs answer: a path, or "" for a cancel.
    Q_PROPERTY(QString openAnswer MEMBER openAnswer_)
    Q_PROPERTY(QString saveAnswer MEMBER saveAnswer_)
    // Each dialog asked for, as "method|title|suggested name".
    Q_PROPERTY(QStringList dialogs READ dialogs NOTIFY dialogsChanged)
    Q_PROPERTY(bool storeFails READ storeFails WRITE setStoreFails)
    // A key whose every write or removal fails ("" for none).
    Q_PROPERTY(QString failChangeOf READ failChangeOf WRITE setFailChangeOf)
    // Every call of the store finishes on a later event-loop turn, as a real keyring's does.
    Q_PROPERTY(bool storeAsync READ storeAsync WRITE setStoreAsync)

public:
    SettingsHarness(QQmlEngine* engine, QObject* parent)
        : QObject(parent)
        , engine_(engine)
        , files_(hub_.platform(), QString::fromLatin1(proto::channel))
    {
        platform::setAppMessenger(&hub_.module());
        files_.setMethodCallHandler([this](const channels::MethodCall& call, const channels::MethodReply& reply) {
            const QVariantMap args = call.arguments.toMap();
            const bool save = call.method == QLatin1String(proto::getSavePath);
            dialogs_.append(QStringList { call.method, args.value(QString::fromLatin1(proto::title)).toString(),
                args.value(QString::fromLatin1(proto::suggestedName)).toString() }
                                .join(QLatin1Char('|')));
            emit dialogsChanged();
            const QString answer = save ? saveAnswer_ : openAnswer_;
            reply.success(answer.isEmpty() ? QVariant() : QVariant(answer));
        });
        reset(QStringLiteral("1.4.2"));
    }
    ~SettingsHarness() override
    {
        releaseDatabase();
        platform::setAppMessenger(nullptr);
    }

    QStringList dialogs() const { return dialogs_; }
    bool storeFails() const { return world().store->failure.has_value(); }
    void setStoreFails(bool fail)
    {
        if (fail)
            world().store->failure = QStringLiteral("keyring locked");
        else
            world().store->failure.reset();
    }

    QString failChangeOf() const { return world().store->failChangeOf; }
    void setFailChangeOf(const QString& key) { world().store->failChangeOf = key; }
    bool storeAsync() const { return world().store->async; }
    void setStoreAsync(bool async) { world().store->async = async; }

    // A new world for the elements made after it; "" as the version makes reading it fail.
    Q_INVOKABLE void reset(const QString& version)
    {
        releaseDatabase();
        worlds_.push_back(std::make_unique<SettingsWorld>(int(worlds_.size()), version));
        dialogs_.clear();
        openAnswer_.clear();
        saveAnswer_.clear();
        emit dialogsChanged();
        if (engine_) {
            setUpLockModule(*engine_, container());
            // The devices screen would start the sync service; the home tab would check for updates.
            test::setUpQuickFeatures(*engine_, container(), { "home", "sync" });
        }
    }

    Q_INVOKABLE void setPin(const QString& pin)
    {
        test::await(container().read(applock::appLockProvider)->setPin(pin));
        container().invalidate(applock::pinSetProvider);
    }
    Q_INVOKABLE bool pinStored() const { return world().store->values.contains(AppLock::kHashKey); }
    Q_INVOKABLE QString stored(const QString& key) const { return world().store->values.value(key); }
    Q_INVOKABLE bool hasStored(const QString& key) const { return world().store->values.contains(key); }
    Q_INVOKABLE void store(const QString& key, const QString& value) { world().store->values.insert(key, value); }

    // A path in a folder of this run; nothing is there yet.
    Q_INVOKABLE QString path(const QString& name) const { return dir_.filePath(name); }
    Q_INVOKABLE bool exists(const QString& file) const { return QFile::exists(file); }
    Q_INVOKABLE QString digest(const QString& file) const
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
    }
    Q_INVOKABLE void writeBytes(const QString& file, const QString& text) const
    {
        QFile f(file);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text.toUtf8());
    }

    // Stores a case with this number through the cases' controller.
    Q_INVOKABLE void addCase(const QString& number)
    {
        auto legalCase = LegalCase::create();
        legalCase.caseNumber = number;
        test::await(container().read(casesControllerProvider)->add(legalCase));
    }
    // A document of `mebibytes` MiB in the live database, so that a copy of it takes several steps.
    Q_INVOKABLE void addDocument(int mebibytes)
    {
        test::await(world().records.database->directStatement(
            QStringLiteral("INSERT INTO documents (id, updated_at, device_id, case_id, file_name, size_bytes, bytes, "
                           "added_at) VALUES ('big', '1:0:a', 'a', 'k', 'big.pdf', ?1, zeroblob(?1), 0);"),
            { SqlValue(qint64(mebibytes) << 20) }));
    }
    // Holds the live database's worker until releaseDatabase: what is issued meanwhile waits.
    Q_INVOKABLE void holdDatabase()
    {
        releaseDatabase();
        held_ = std::make_shared<std::promise<void>>();
        auto holding = world().records.database->transaction(
            [released = held_->get_future().share()](Transaction&) { released.wait(); });
        Q_UNUSED(holding);
    }
    Q_INVOKABLE void releaseDatabase()
    {
        if (held_)
            std::exchange(held_, nullptr)->set_value();
    }
    // The numbers of the live database's cases, sorted.
    Q_INVOKABLE QStringList caseNumbers() const { return numbersIn(*world().records.database); }
    // The numbers of the cases in a backup file opened with `password`; ["failed"] when it does
    // not open.
    Q_INVOKABLE QStringList backupCaseNumbers(const QString& file, const QString& password) const
    {
        AppDatabase backup(encryptedNativeDatabase(file, password));
        QStringList numbers;
        try {
            numbers = numbersIn(backup);
        } catch (const std::exception&) {
            numbers = QStringList { QStringLiteral("failed") };
        }
        test::await(backup.close());
        return numbers;
    }
    // A backup file of its own database with cases of these numbers.
    Q_INVOKABLE void makeBackup(const QString& file, const QString& password, const QStringList& numbers)
    {
        test::QuickRecords source(QStringLiteral("source"));
        for (const QString& number : numbers) {
            auto legalCase = LegalCase::create();
            legalCase.caseNumber = number;
            test::await(source.container.read(casesControllerProvider)->add(legalCase));
        }
        const BackupService service(source.database, QStringLiteral("device-source"));
        test::await(service.exportTo(file, password));
    }

signals:
    void dialogsChanged();

private:
    static QStringList numbersIn(const AppDatabase& database)
    {
        QStringList numbers;
        for (const SqlRow& row :
            test::await(database.directSelect(QStringLiteral("SELECT case_number FROM cases ORDER BY case_number"))))
            numbers.append(row.value(QStringLiteral("case_number")).text());
        return numbers;
    }
    SettingsWorld& world() const { return *worlds_.back(); }
    di::ProviderContainer& container() { return worlds_.back()->records.container; }

    QPointer<QQmlEngine> engine_;
    channels::ChannelHub hub_;
    channels::MethodChannel files_;
    QString openAnswer_;
    QString saveAnswer_;
    QStringList dialogs_;
    QTemporaryDir dir_;
    std::shared_ptr<std::promise<void>> held_;
    // The earlier worlds stay: elements of a finished test may still be on their way out.
    std::vector<std::unique_ptr<SettingsWorld>> worlds_;
};

} // namespace

class SettingsTestSetup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable() { bervasto::test::setUpQuickTestApplication(); }
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        bervasto::test::setUpShellEngine(*engine);
        bervasto::setUpSettingsModule(*engine);
        bervasto::test::registerStandInScreens(*engine,
            { QStringLiteral("HomeScreen"), QStringLiteral("NotificationsScreen"), QStringLiteral("DevicesScreen") });
        bervasto::test::makeHarness<SettingsHarness>(*engine);
    }
    void cleanupTestCase() { bervasto::test::endHarnesses<SettingsHarness>(); }
};

QUICK_TEST_MAIN_WITH_SETUP(settings_quick_tests, SettingsTestSetup)

#include "quick_main.moc"
