// Fixed values computed independently (Python's hashlib and hmac), the pairing code, the code on
// offer and the paired devices store.
#include "features/sync/application/lan_handshake.h"
#include "features/sync/application/pairing_service.h"
#include "support/memory_key_store.h"
#include "support/run.h"

#include "case_names.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

namespace bervasto {
namespace {

using test::await;

const QString kIdA = QStringLiteral("3f1c2a9e-7b1d-4c55-9a0e-1d2b3c4d5e6f");
const QString kIdB = QStringLiteral("b7e0d6c1-2a3b-4c5d-8e9f-0a1b2c3d4e5f");
const QString kSecret = QStringLiteral("KLR+J5Ah70U+5jp01zV5Pb920Xt8ggUiDQ3qDZDpfcD="); // code "042917"
const QString kOtherCodeSecret = QStringLiteral("zYqEnoNN7Ur0T6TvRV/Ar1/AYDk68UCcIlnRhFdH2cc="); // "042918"
const QString kNonce1 = QStringLiteral("AAECAwQFBgcICQoLDA0ODw=="); // bytes 0..15
const QString kNonce2 = QStringLiteral("//79/Pv6+fj39vX08/Lx8A=="); // bytes 255..240
const QString kProofA = QStringLiteral("HZi5SzRd6S+qNEIJfTyWh4wXockgUvqv+C9oYuKWmW0=");
const QString kProofB = QStringLiteral("EWWSCXCyLB/6Eax8QZLvFLg4BuhwKIkcB9MLkYJLe+4=");

// The secret depends on the code and on the pair of ids, but not on which id comes first. Giving
// the same id twice yields a different value.
TEST(LanVectors, SecretOfACodeAndTwoIdsInEitherOrder)
{
    const PairingService pairing;
    EXPECT_EQ(pairing.deriveSharedSecret(QStringLiteral("042917"), kIdA, kIdB), kSecret);
    EXPECT_EQ(pairing.deriveSharedSecret(QStringLiteral("042917"), kIdB, kIdA), kSecret);
    EXPECT_EQ(pairing.deriveSharedSecret(QStringLiteral("042918"), kIdA, kIdB), kOtherCodeSecret);
    EXPECT_NE(pairing.deriveSharedSecret(QStringLiteral("042917"), kIdA, kIdA), kSecret);
    // Base64 of 32 bytes takes 4 × ceil(32 / 3) = 44 characters, padding included.
    EXPECT_EQ(kSecret.size(), 44);
}

TEST(LanVectors, ProofOfEachSideWhicheverNonceCameFirst)
{
    // Each side's proof binds the secret and its own id. Swapping the nonces leaves it unchanged,
    // so both ends agree whoever sent first, while a secret from another code changes it.
    EXPECT_EQ(lan::proofFor(kSecret, kIdA, kNonce1, kNonce2), kProofA);
    EXPECT_EQ(lan::proofFor(kSecret, kIdA, kNonce2, kNonce1), kProofA);
    EXPECT_EQ(lan::proofFor(kSecret, kIdB, kNonce1, kNonce2), kProofB);
    EXPECT_EQ(lan::proofFor(kSecret, kIdB, kNonce2, kNonce1), kProofB);
    EXPECT_NE(lan::proofFor(kOtherCodeSecret, kIdA, kNonce1, kNonce2), kProofA);
}

TEST(LanVectors, NoncesAreSixteenFreshBytes)
{
    const QString a = lan::newNonce();
    // 16 bytes in base64 take 4 × ceil(16 / 3) = 24 characters, so both the text length and the
    // decoded length are checked.
    EXPECT_EQ(a.size(), 24);
    EXPECT_EQ(QByteArray::fromBase64(a.toLatin1()).size(), 16);
    // Two calls in a row must differ.
    EXPECT_NE(a, lan::newNonce());
}

TEST(PairingService, CodesAreSixDigitsWithLeadingZeros)
{
    const PairingService pairing;
    const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    bool sawLeadingZero = false;
    // Every code must be exactly six digits. If codes were spread evenly, one in ten would start
    // with '0', so 3000 draws without one would show leading zeros are not kept.
    for (int i = 0; i < 3000; ++i) {
        const QString code = pairing.newPairingCode();
        ASSERT_TRUE(sixDigits.match(code).hasMatch()) << code.toStdString();
        sawLeadingZero |= code.startsWith(u'0');
    }
    EXPECT_TRUE(sawLeadingZero);
}

TEST(PendingPairingCode, ThirdBadProofWithdrawsTheCodeAndANewCodeStartsAfresh)
{
    PendingPairingCode pending;
    pending.offer(QStringLiteral("111111"));
    // Two counted bad proofs leave the code in place, and the third withdraws it. A new offer
    // resets the count, so two bad proofs against 222222 leave it on offer.
    pending.recordBadProof(QStringLiteral("111111"));
    pending.recordBadProof(QStringLiteral("999999")); // an older code: not counted
    pending.recordBadProof(QStringLiteral("111111"));
    EXPECT_TRUE(pending.code().has_value());
    pending.recordBadProof(QStringLiteral("111111"));
    EXPECT_FALSE(pending.code().has_value());

    pending.offer(QStringLiteral("222222"));
    pending.recordBadProof(QStringLiteral("222222"));
    pending.recordBadProof(QStringLiteral("222222"));
    EXPECT_EQ(pending.code(), QStringLiteral("222222"));
}

TEST(PeerSecretResolver, StoredSecretThenPendingCodeThenNothingAndNeverForItself)
{
    auto keys = std::make_shared<test::MemoryKeyStore>();
    auto store = std::make_shared<PairedDevicesStore>(keys);
    auto pending = std::make_shared<PendingPairingCode>();
    PeerSecretResolver resolver(kIdA, store, std::make_shared<PairingService>(), pending);

    // With nothing stored and no code on offer, nothing resolves.
    EXPECT_FALSE(await(resolver.resolve(kIdB)).has_value());
    pending->offer(QStringLiteral("042917"));
    // Code 042917 with ids A and B derives the fixed kSecret, marked as coming from the pending
    // code.
    const std::optional<PeerSecret> derived = await(resolver.resolve(kIdB));
    ASSERT_TRUE(derived.has_value());
    EXPECT_EQ(derived->secret, kSecret);
    EXPECT_TRUE(derived->fromPendingCode);
    // The resolver never resolves its own id or an empty one.
    EXPECT_FALSE(await(resolver.resolve(kIdA)).has_value());
    EXPECT_FALSE(await(resolver.resolve(QString())).has_value());

    // Each rejection of the derived secret counts a bad proof against the pending code, and
    // kMaxBadProofs of them withdraw it.
    for (int i = 0; i < PendingPairingCode::kMaxBadProofs; ++i)
        derived->rejected();
    EXPECT_FALSE(pending->code().has_value());

    await(store->upsert(PairedDevice { kIdB, QStringLiteral("ب"), kOtherCodeSecret }));
    // Once a secret is stored for B, it resolves from the store and is not marked as coming from a
    // pending code.
    const std::optional<PeerSecret> stored = await(resolver.resolve(kIdB));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->secret, kOtherCodeSecret);
    EXPECT_FALSE(stored->fromPendingCode);
    // Only the upsert's own key is present, so resolving saved nothing.
    EXPECT_TRUE(keys->values.size() == 1); // resolving wrote nothing
}

// A stored value of nullopt leaves the key absent, and label names the case.
struct StoredCase {
    const char* label;
    std::optional<QString> stored;
    QList<PairedDevice> expected;
};

class PairedDevicesRead : public ::testing::TestWithParam<StoredCase> { };

TEST_P(PairedDevicesRead, StoredTextReadsAsTheDevicesOrAsNone)
{
    auto keys = std::make_shared<test::MemoryKeyStore>();
    if (GetParam().stored)
        keys->values.insert(PairedDevicesStore::kKey, *GetParam().stored);
    PairedDevicesStore store(keys);
    EXPECT_EQ(await(store.all()), GetParam().expected);
}

const PairedDevice kOne { QStringLiteral("a"), QStringLiteral("مكتب"), QStringLiteral("c2VjcmV0") };

// Reading is all or nothing: malformed text, a non-array, or any bad entry, even one after a good
// entry, yields an empty list. A missing or null name reads as an empty string, while the id and
// the secret must be text.
INSTANTIATE_TEST_SUITE_P(Cases, PairedDevicesRead,
    ::testing::Values(StoredCase { "absent", std::nullopt, {} }, StoredCase { "empty", QString(), {} },
        StoredCase { "not json", QStringLiteral("[{"), {} }, StoredCase { "object", QStringLiteral("{}"), {} },
        StoredCase { "element not object", QStringLiteral("[1]"), {} },
        StoredCase { "no secret", QStringLiteral(R"([{"deviceId":"a"}])"), {} },
        StoredCase { "id not text", QStringLiteral(R"([{"deviceId":1,"secret":"s"}])"), {} },
        StoredCase { "name not text", QStringLiteral(R"([{"deviceId":"a","name":2,"secret":"s"}])"), {} },
        StoredCase { "one bad entry spoils the list",
            QStringLiteral(R"([{"deviceId":"a","name":"مكتب","secret":"c2VjcmV0"},{"deviceId":"b"}])"), {} },
        StoredCase { "good", QStringLiteral(R"([{"deviceId":"a","name":"مكتب","secret":"c2VjcmV0"}])"), { kOne } },
        StoredCase { "no name", QStringLiteral(R"([{"deviceId":"a","secret":"s"}])"),
            { PairedDevice { QStringLiteral("a"), QString(), QStringLiteral("s") } } },
        StoredCase { "null name", QStringLiteral(R"([{"deviceId":"a","name":null,"secret":"s"}])"),
            { PairedDevice { QStringLiteral("a"), QString(), QStringLiteral("s") } } }),
    test::ByLabel {});

// Upserting an id already stored drops the old entry and appends the new one. So a, then b, then a
// again reads as b, a, with a's new name and secret.
TEST(PairedDevicesStore, UpsertReplacesAtTheEndAndRemoveForgets)
{
    auto keys = std::make_shared<test::MemoryKeyStore>();
    PairedDevicesStore store(keys);
    EXPECT_FALSE(await(store.secretFor(QStringLiteral("a"))).has_value());
    await(store.upsert(kOne));
    await(store.upsert(PairedDevice { QStringLiteral("b"), QString(), QStringLiteral("b-secret") }));
    await(store.upsert(PairedDevice { QStringLiteral("a"), QStringLiteral("جديد"), QStringLiteral("new") }));
    const QList<PairedDevice> all = await(store.all());
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].deviceId, QStringLiteral("b"));
    EXPECT_EQ(all[1], (PairedDevice { QStringLiteral("a"), QStringLiteral("جديد"), QStringLiteral("new") }));
    EXPECT_EQ(await(store.secretFor(QStringLiteral("a"))), QStringLiteral("new"));

    // Removing an unknown id still writes the list once.
    const int writes = keys->writes;
    await(store.remove(QStringLiteral("nobody")));
    EXPECT_EQ(keys->writes, writes + 1);
    await(store.remove(QStringLiteral("a")));
    // Removing a leaves only b.
    EXPECT_EQ(await(store.all()).size(), 1);
}

TEST(PairedDevicesStore, StoreFailuresReachTheCaller)
{
    auto keys = std::make_shared<test::MemoryKeyStore>();
    PairedDevicesStore store(keys);
    keys->failNext = true;
    // As used here, failNext fails one call only, since the upsert after it succeeds. Setting
    // failure makes each later call fail, and its message reaches the caller unchanged.
    EXPECT_FALSE(test::failureOf(store.all()).isEmpty());
    await(store.upsert(kOne));
    keys->failure = QStringLiteral("locked");
    EXPECT_EQ(test::failureOf(store.upsert(kOne)), QStringLiteral("locked"));
    EXPECT_EQ(test::failureOf(store.secretFor(QStringLiteral("a"))), QStringLiteral("locked"));
}

} // namespace
} // namespace bervasto
