// The secure key store through the real secure-storage plug-in against a real keyring, in the
// private D-Bus session that with_keyring.sh makes (never the user's own keyring).

#include "bervasto/channels/channel_hub.h"
#include "core/security/secure_key_store.h"
#include "features/sync/data/paired_devices_store.h"
#include "secure_storage/secure_storage_plugin.h"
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
