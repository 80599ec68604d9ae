#include "core/security/local_biometric_auth.h"
#include "security/fake_windows_hello.h"
#include "support/run.h"

#include <gtest/gtest.h>

namespace bervasto {
namespace {

using test::await;
using test::FakeWindowsHello;
using Confirmation = WindowsHelloService::Confirmation;

struct AvailabilityCase {
    const char* name;
    bool supported;
    QStringList kinds;
    bool failSupported;
    bool failKinds;
    bool expected;
    int kindAsks;
};

class LocalBiometricAvailabilityTest : public ::testing::TestWithParam<AvailabilityCase> { };

TEST_P(LocalBiometricAvailabilityTest, ReadsEveryFailureAsNotAvailable)
{
    const AvailabilityCase& c = GetParam();
    for (const bool async : { false, true }) {
        auto service = std::make_shared<FakeWindowsHello>();
        service->supported = c.supported;
        service->kinds = c.kinds;
        service->failSupported = c.failSupported;
        service->failKinds = c.failKinds;
        service->async = async;
        LocalBiometricAuth auth(service);
        EXPECT_EQ(await(auth.isAvailable()), c.expected) << (async ? "async" : "sync");
        EXPECT_EQ(service->kindAsks, c.kindAsks);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LocalBiometricAvailabilityTest,
    ::testing::Values(
        AvailabilityCase { "SupportedAndEnrolled", true, { QStringLiteral("fingerprint") }, false, false, true, 1 },
        AvailabilityCase { "SupportedNothingEnrolled", true, {}, false, false, false, 1 },
        AvailabilityCase { "NotSupported", false, { QStringLiteral("face") }, false, false, false, 0 },
        AvailabilityCase { "SupportFails", true, { QStringLiteral("face") }, true, false, false, 0 },
        AvailabilityCase { "KindsFail", true, { QStringLiteral("face") }, false, true, false, 1 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocalBiometricAuthTest, OnlySuccessConfirms)
{
    const std::pair<Confirmation, bool> cases[] = {
        { Confirmation::Success, true },
        { Confirmation::Failed, false },
        { Confirmation::Cancelled, false },
        { Confirmation::Error, false },
    };
    for (const auto& [confirmation, expected] : cases) {
        auto service = std::make_shared<FakeWindowsHello>();
        service->confirmation = confirmation;
        service->async = true;
        LocalBiometricAuth auth(service);
        EXPECT_EQ(await(auth.authenticate(QStringLiteral("افتح Bervasto"))), expected) << int(confirmation);
        EXPECT_EQ(service->reasons, QStringList { QStringLiteral("افتح Bervasto") });
    }
}

TEST(LocalBiometricAuthTest, AFailingServiceNeverThrows)
{
    auto service = std::make_shared<FakeWindowsHello>();
    service->failConfirm = true;
    LocalBiometricAuth auth(service);
    EXPECT_EQ(test::failureOf(auth.authenticate(QStringLiteral("x"))), QString());
    EXPECT_FALSE(await(auth.authenticate(QStringLiteral("x"))));

    LocalBiometricAuth none(nullptr);
    EXPECT_FALSE(await(none.isAvailable()));
    EXPECT_FALSE(await(none.authenticate(QStringLiteral("x"))));
}

TEST(LocalBiometricAuthTest, ThisPlatformHasNoWindowsHello)
{
    LocalBiometricAuth auth;
    EXPECT_FALSE(await(auth.isAvailable()));
    EXPECT_FALSE(await(auth.authenticate(QStringLiteral("افتح Bervasto"))));
}

} // namespace
} // namespace bervasto
