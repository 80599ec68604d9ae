// The secure key store through the real secure-storage plug-in against a real keyring, in the
// private D-Bus session that with_keyring.sh makes (never the user's own keyring).

#include "bervasto/channels/channel_hub.h"
#include "core/platform/secure_key_store.h"
#include "core/providers/stored_setting_controller.h"
#include "core/security/app_lock.h"
#include "features/sync/data/paired_devices_store.h"
#include "secure_storage/secure_storage_plugin.h"
#include "support/fake_clock.h"
#include "support/run.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QProcess>
#include <QSemaphore>
#include <QTimer>

#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace bervasto;
using bervasto::test::await;

namespace {

const QString loginCollection = QStringLiteral("/org/freedesktop/secrets/collection/login");

class KeyringTest : public ::testing::Test {
protected:
    virtual const char* session() const = 0;

    void SetUp() override
    {
        if (qEnvironmentVariable("BERVASTO_KEYRING_SESSION") != QLatin1String(session()))
            GTEST_SKIP() << "runs only inside with_keyring.sh " << session();
        plugin
            = std::make_unique<plugins::SecureStoragePlugin>(hub.platform(), nullptr, QStringLiteral("bervasto-test"));
    }

    QString probe(const QStringList& args)
    {
        QProcess process;
        process.start(QStringLiteral(BERVASTO_KEYRING_PROBE), args);
        EXPECT_TRUE(process.waitForFinished(30000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }

    QString errorCodeOf(QCoro::Task<void> task)
    {
        try {
            await(std::move(task));
        } catch (const SecureStoreException& e) {
            // The text names the key and never carries a value.
            EXPECT_THAT(e.message().toStdString(), ::testing::Not(::testing::HasSubstr("s3cret")));
            return e.code();
        }
        return {};
    }

    QCoro::Task<void> readOnly(QString key) { co_await store.read(key); }

    channels::ChannelHub hub;
    std::unique_ptr<plugins::SecureStoragePlugin> plugin;
    SecureKeyStore store { hub.module() };
};

class KeyringUnlocked : public KeyringTest {
    const char* session() const override { return "unlocked"; }

protected:
    static std::unique_ptr<di::ProviderContainer> settingsOver(KeyStore& keys)
    {
        auto container = std::make_unique<di::ProviderContainer>();
        container->overrideWithValue(keyStoreProvider, std::shared_ptr<KeyStore>(&keys, [](KeyStore*) {}));
        return container;
    }

    template <typename P>
    static auto settled(di::ProviderContainer& container, const P& provider)
        -> QCoro::Task<typename std::remove_cvref_t<P>::Notifier::State>
    {
        co_return co_await container.readFuture(provider);
    }

    // Sets a stored setting through its provider, checks the text another process reads, and reads
    // it back through a new container over a new plug-in, as at the next start.
    template <typename P, typename T>
    void roundTrip(
        const P& provider, const QString& key, const T& before, const T& set, const QString& stored, const T& after)
    {
        {
            const auto first = settingsOver(store);
            EXPECT_EQ(await(settled(*first, provider)), before) << key.toStdString();
            await(first->notifier(provider).set(set));
        }
        EXPECT_EQ(probe({ QStringLiteral("read"), key }), QStringLiteral("value=") + stored);
        channels::ChannelHub otherHub;
        const plugins::SecureStoragePlugin otherPlugin(otherHub.platform(), nullptr, QStringLiteral("bervasto-test"));
        SecureKeyStore reopened { otherHub.module() };
        const auto second = settingsOver(reopened);
        EXPECT_EQ(await(settled(*second, provider)), after) << key.toStdString();
    }
};

TEST_F(KeyringUnlocked, MissingReadsAsAbsentAndWritesReadBackUntilDeleted)
{
    EXPECT_EQ(await(store.read(QStringLiteral("never"))), std::nullopt);
    struct Case {
        QString key;
        QString value;
    };
    for (const Case& c : { Case { QStringLiteral("db_key"), QStringLiteral("s3cret+/=") },
             Case { QStringLiteral("sync_device_name"), QStringLiteral("الحاسوب") },
             Case { QStringLiteral("empty"), QString() } }) {
        await(store.write(c.key, c.value));
        EXPECT_EQ(await(store.read(c.key)), std::optional<QString>(c.value)) << c.key.toStdString();
    }
    await(store.write(QStringLiteral("db_key"), QStringLiteral("replaced")));
    EXPECT_EQ(await(store.read(QStringLiteral("db_key"))), std::optional<QString>(QStringLiteral("replaced")));
    EXPECT_EQ(await(store.read(QStringLiteral("sync_device_name"))), std::optional<QString>(QStringLiteral("الحاسوب")));

    await(store.remove(QStringLiteral("db_key")));
    EXPECT_EQ(await(store.read(QStringLiteral("db_key"))), std::nullopt);
    // Deleting what is not there is no error.
    await(store.remove(QStringLiteral("db_key")));
}

// The paired devices keep their list, Arabic names and all, in the keyring itself.
TEST_F(KeyringUnlocked, PairedDevicesKeepTheirListInTheKeyring)
{
    PairedDevicesStore paired(std::shared_ptr<KeyStore>(&store, [](KeyStore*) {}));
    EXPECT_TRUE(await(paired.all()).isEmpty());
    const PairedDevice office { QStringLiteral("id-a"), QStringLiteral("المكتب"), QStringLiteral("c2VjcmV0LWE=") };
    const PairedDevice desk { QStringLiteral("id-b"), QString(), QStringLiteral("c2VjcmV0LWI=") };
    await(paired.upsert(office));
    await(paired.upsert(desk));
    EXPECT_EQ(await(paired.all()), (QList<PairedDevice> { office, desk }));
    await(paired.remove(QStringLiteral("id-a")));
    EXPECT_EQ(await(paired.secretFor(QStringLiteral("id-b"))), std::optional<QString>(desk.secret));
    EXPECT_EQ(await(paired.secretFor(QStringLiteral("id-a"))), std::nullopt);
}

TEST_F(KeyringUnlocked, ValuesSurviveARestartOfTheProcess)
{
    EXPECT_EQ(probe({ QStringLiteral("write"), QStringLiteral("device_id"),
                  QStringLiteral("2b7e1516-28ae-4d2a-a6d2-000000000001") }),
        QStringLiteral("ok"));
    EXPECT_EQ(probe({ QStringLiteral("read"), QStringLiteral("device_id") }),
        QStringLiteral("value=2b7e1516-28ae-4d2a-a6d2-000000000001"));
    EXPECT_EQ(probe({ QStringLiteral("delete"), QStringLiteral("device_id") }), QStringLiteral("ok"));
    EXPECT_EQ(probe({ QStringLiteral("read"), QStringLiteral("device_id") }), QStringLiteral("absent"));
}

// Each type of the stored settings' rows keeps its value in the keyring as the text it always had.
TEST_F(KeyringUnlocked, StoredSettingsOfEachTypeRoundTripThroughTheKeyring)
{
    roundTrip(syncEnabledProvider, QStringLiteral("sync_enabled"), false, true, QStringLiteral("true"), true);
    roundTrip(syncEnabledProvider, QStringLiteral("sync_enabled"), true, false, QStringLiteral("false"), false);
    roundTrip(deviceNameProvider, QStringLiteral("sync_device_name"), QStringLiteral("الحاسوب"),
        QStringLiteral("  مكتب الاستئناف "), QStringLiteral("مكتب الاستئناف"), QStringLiteral("مكتب الاستئناف"));
}

// The keyring works on a thread of its own: calls that are out together each get their own answer.
TEST_F(KeyringUnlocked, CallsOutTogetherEachGetTheirOwnAnswer)
{
    std::vector<QCoro::Task<void>> writes;
    writes.reserve(6);
    for (int i = 0; i < 6; ++i)
        writes.push_back(store.write(QStringLiteral("k%1").arg(i), QStringLiteral("v%1").arg(i)));
    for (QCoro::Task<void>& write : writes)
        await(std::move(write));
    std::vector<QCoro::Task<std::optional<QString>>> reads;
    reads.reserve(7);
    for (int i = 5; i >= 0; --i)
        reads.push_back(store.read(QStringLiteral("k%1").arg(i)));
    reads.push_back(store.read(QStringLiteral("never")));
    for (int i = 5; i >= 0; --i)
        EXPECT_EQ(await(std::move(reads[size_t(5 - i)])), std::optional<QString>(QStringLiteral("v%1").arg(i)));
    EXPECT_EQ(await(std::move(reads.back())), std::nullopt);
}

// A plug-in that goes while the keyring still works on its call: the caller gets an error, and the
// late answer goes nowhere.
TEST_F(KeyringUnlocked, APlugInGoneBeforeItsAnswerLeavesTheCallerAnError)
{
    await(store.write(QStringLiteral("db_key"), QStringLiteral("s3cret")));
    // The keyring's thread is held until the plug-in has gone, so the answer is always late.
    QSemaphore held, release;
    QMetaObject::invokeMethod(plugins::SecureStoragePlugin::keyringContext(), [&] {
        held.release();
        release.acquire();
    });
    held.acquire();
    QCoro::Task<void> pending = readOnly(QStringLiteral("db_key"));
    // The call reaches the plug-in on the next loop turn; it goes right after.
    QTimer::singleShot(0, [this, &release] {
        QTimer::singleShot(0, [this, &release] {
            plugin.reset();
            release.release();
        });
    });
    EXPECT_FALSE(errorCodeOf(std::move(pending)).isEmpty());
    // Time for the late answer to come back and be dropped.
    bervasto::test::spinUntil([] { return false; }, 200);
}

// The real keyring, except that chosen changes (writes and removals, counted from 1) fail as a
// keyring error does, before they reach it: `once` fails just those; from `stickyFrom` on every
// call fails, reads too; a change of one of `stuckKeys` always fails.
class ChosenFailures final : public KeyStore {
public:
    explicit ChosenFailures(KeyStore& inner)
        : inner_(inner)
    {
    }

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        if (stickyFrom > 0 && changes >= stickyFrom)
            throw SecureStoreException(QStringLiteral("refused read of \"%1\"").arg(key), QStringLiteral("failed"));
        co_return co_await inner_.read(key);
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        change(key);
        co_await inner_.write(key, value);
    }
    QCoro::Task<void> remove(QString key) override
    {
        change(key);
        co_await inner_.remove(key);
    }

    QList<int> once;
    int stickyFrom = 0;
    QStringList stuckKeys;
    int changes = 0;

private:
    void change(const QString& key)
    {
        ++changes;
        if (once.contains(changes) || (stickyFrom > 0 && changes >= stickyFrom) || stuckKeys.contains(key))
            throw SecureStoreException(QStringLiteral("refused change of \"%1\"").arg(key), QStringLiteral("failed"));
    }
    KeyStore& inner_;
};

struct PinChangeCase {
    bool hadPin;
    QList<int> once;
    int stickyFrom = 0;
    QString stuckKey;
};

std::string describe(const PinChangeCase& c)
{
    QStringList parts { c.hadPin ? QStringLiteral("from PIN 1111") : QStringLiteral("from no PIN") };
    if (!c.once.isEmpty()) {
        QStringList at;
        for (const int n : c.once)
            at << QString::number(n);
        parts << (at.size() == 1 ? QStringLiteral("change %1 fails once") : QStringLiteral("changes %1 fail once"))
                     .arg(at.join(QStringLiteral(" and ")));
    }
    if (c.stickyFrom > 0)
        parts << QStringLiteral("everything fails from change %1 on").arg(c.stickyFrom);
    if (!c.stuckKey.isEmpty())
        parts << QStringLiteral("%1 can never be changed").arg(c.stuckKey);
    return parts.join(QStringLiteral(", ")).toStdString();
}

// A PIN change from 1111 (or from no PIN) to 2222 under one or two failing changes at every
// place, a keyring that fails for good from some change on, and an entry the keyring never
// changes. Whatever happens, what the change reported is what is in force: the PIN it reported
// opens the lock over whatever the keyring was left holding (read by a program that cannot change
// the PIN's entries either), and after a restart with the keyring working again it still opens
// and the other one does not.
// A session of its own: it makes many calls.
class KeyringPinChange : public KeyringTest {
    const char* session() const override { return "unlocked"; }
};

TEST_F(KeyringPinChange, LeavesInForceWhatItReportedWhateverTheKeyringRefuses)
{
    // A change makes at most 5 changes of the keyring; a failed one up to 6 more to put things
    // back. Every failure comes at one of those places.
    constexpr int kForward = 5;
    constexpr int kPutBack = 6;
    QList<PinChangeCase> cases;
    const auto add = [&cases](bool hadPin, QList<int> once, int stickyFrom, QString stuckKey) {
        cases.append(PinChangeCase { hadPin, std::move(once), stickyFrom, std::move(stuckKey) });
    };
    for (const bool hadPin : { true, false }) {
        add(hadPin, {}, 0, {});
        for (int first = 1; first <= kForward + 1; ++first) {
            add(hadPin, { first }, 0, {});
            add(hadPin, {}, first, {});
        }
        for (int first = 1; first <= kForward; ++first)
            for (int second = first + 1; second <= first + kPutBack; ++second)
                add(hadPin, { first, second }, 0, {});
        for (const QString& key : { AppLock::kPendingKey, AppLock::kSaltKey, AppLock::kHashKey })
            add(hadPin, {}, 0, key);
    }
    const QString oldPin = QStringLiteral("1111");
    const QString newPin = QStringLiteral("2222");
    auto clock = std::make_shared<bervasto::test::FakeClock>(1'700'000'000'000);
    const auto lockOver = [&clock](std::shared_ptr<KeyStore> keys) {
        return std::make_unique<AppLock>(std::move(keys), nullptr, clock, AppLock::kDefaultMaxAttempts, 1000);
    };
    std::shared_ptr<KeyStore> real(&store, [](KeyStore*) {});
    for (const PinChangeCase& c : cases) {
        SCOPED_TRACE(describe(c));
        for (const QString& key : { AppLock::kSaltKey, AppLock::kHashKey, AppLock::kAttemptsKey, AppLock::kLockedAtKey,
                 AppLock::kPendingKey })
            await(store.remove(key));
        if (c.hadPin)
            await(lockOver(real)->setPin(oldPin));

        auto failing = std::make_shared<ChosenFailures>(store);
        failing->once = c.once;
        failing->stickyFrom = c.stickyFrom;
        if (!c.stuckKey.isEmpty())
            failing->stuckKeys = { c.stuckKey };
        bool changed = true;
        try {
            await(lockOver(failing)->setPin(newPin));
            EXPECT_LE(failing->changes, kForward) << "a place a failure can come at is left out";
        } catch (const SecureStoreException&) {
            changed = false;
        }
        SCOPED_TRACE(changed ? "reported as changed" : "reported as failed");
        const QString& reported = changed ? newPin : oldPin;
        const QString& other = changed ? oldPin : newPin;
        const bool aPinReported = changed || c.hadPin;

        auto frozen = std::make_shared<ChosenFailures>(store);
        frozen->stuckKeys = { AppLock::kSaltKey, AppLock::kHashKey, AppLock::kPendingKey };
        if (c.stuckKey.isEmpty()) {
            const auto asLeft = lockOver(frozen);
            if (aPinReported) {
                EXPECT_TRUE(await(asLeft->verifyPin(reported))) << "over what the keyring was left holding";
            } else {
                // No PIN was reported: either none is set yet, or the one just typed opens.
                const bool set = await(asLeft->isPinSet());
                EXPECT_TRUE(!set || await(asLeft->verifyPin(newPin))) << "over what the keyring was left holding";
            }
        }

        // The restart: the keyring works again, except an entry it never changes.
        auto working = std::make_shared<ChosenFailures>(store);
        if (!c.stuckKey.isEmpty())
            working->stuckKeys = { c.stuckKey };
        const auto restarted = lockOver(working);
        EXPECT_EQ(await(restarted->isPinSet()), aPinReported) << "after a restart";
        if (c.stuckKey.isEmpty()) {
            EXPECT_FALSE(await(restarted->verifyPin(other))) << "after a restart";
        }
        if (aPinReported) {
            EXPECT_TRUE(await(restarted->verifyPin(reported))) << "after a restart";
        }
    }
}

// Runs last in its session: the keyring stays locked afterwards.
TEST_F(KeyringUnlocked, ZLockedKeyringIsAnErrorNeverAnAbsentValue)
{
    await(store.write(QStringLiteral("db_key"), QStringLiteral("s3cret")));
    QDBusMessage lock = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"),
        QStringLiteral("/org/freedesktop/secrets"), QStringLiteral("org.freedesktop.Secret.Service"),
        QStringLiteral("Lock"));
    lock << QVariant::fromValue(QList<QDBusObjectPath> { QDBusObjectPath(loginCollection) });
    const QDBusMessage locked = QDBusConnection::sessionBus().call(lock);
    ASSERT_NE(locked.type(), QDBusMessage::ErrorMessage) << locked.errorMessage().toStdString();

    EXPECT_EQ(errorCodeOf(readOnly(QStringLiteral("db_key"))), QStringLiteral("locked"));
    EXPECT_FALSE(errorCodeOf(store.write(QStringLiteral("db_key"), QStringLiteral("new"))).isEmpty());
    // The keyring reports a delete in a locked collection as done; the entry must not vanish silently.
    EXPECT_EQ(errorCodeOf(store.remove(QStringLiteral("db_key"))), QStringLiteral("locked"));
    // A key that was never stored is still absent.
    EXPECT_EQ(await(store.read(QStringLiteral("never"))), std::nullopt);
    // And another process sees the same.
    EXPECT_EQ(probe({ QStringLiteral("read"), QStringLiteral("db_key") }), QStringLiteral("error=locked"));
}

class KeyringNone : public KeyringTest {
    const char* session() const override { return "none"; }
};

TEST_F(KeyringNone, WithoutASecretServiceEveryOperationFails)
{
    EXPECT_FALSE(errorCodeOf(readOnly(QStringLiteral("db_key"))).isEmpty());
    EXPECT_FALSE(errorCodeOf(store.write(QStringLiteral("db_key"), QStringLiteral("s3cret"))).isEmpty());
    EXPECT_FALSE(errorCodeOf(store.remove(QStringLiteral("db_key"))).isEmpty());
    EXPECT_THAT(
        probe({ QStringLiteral("read"), QStringLiteral("db_key") }).toStdString(), ::testing::StartsWith("error="));
}

} // namespace
