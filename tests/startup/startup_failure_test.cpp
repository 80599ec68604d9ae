// The start-up failure window's texts: each failure of the keys names its own reason and what to
// do, and none carries the failure's own text (which may name a key or a path).

#include "app/startup/startup_failure.h"
#include "bervasto/base/errors.h"
#include "core/db/database_key.h"
#include "core/platform/secure_key_store.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace bervasto;

TEST(StartupFailureTest, EachFailureOfTheKeysSaysItsOwnReason)
{
    const QString secret = QStringLiteral("s3cret-path");
    const std::exception_ptr failures[] = {
        std::make_exception_ptr(MissingDatabaseKeyException(secret)),
        std::make_exception_ptr(SecureStoreException(secret, QStringLiteral("locked"))),
        std::make_exception_ptr(SecureStoreException(secret, QStringLiteral("unavailable"))),
        std::make_exception_ptr(SecureStoreException(secret, QStringLiteral("denied"))),
        std::make_exception_ptr(SecureStoreException(secret, QStringLiteral("failed"))),
        std::make_exception_ptr(AppException(secret)),
    };
    QSet<QString> reasons;
    for (const std::exception_ptr& failure : failures) {
        const StartupFailure text = describeStartupFailure(failure);
        EXPECT_FALSE(text.reason.isEmpty());
        EXPECT_FALSE(text.advice.isEmpty());
        EXPECT_FALSE(text.reason.contains(secret) || text.advice.contains(secret));
        reasons.insert(text.reason);
    }
    EXPECT_EQ(reasons.size(), std::size(failures));
    // No keyring plug-in at all reads as no keyring service.
    EXPECT_EQ(describeStartupFailure(std::make_exception_ptr(SecureStoreException(secret, QStringLiteral("missing")))),
        describeStartupFailure(std::make_exception_ptr(SecureStoreException(secret, QStringLiteral("unavailable")))));
    EXPECT_EQ(describeStartupFailure(std::make_exception_ptr(std::runtime_error("x"))), generalStartupFailure());
    EXPECT_TRUE(describeStartupFailure(std::make_exception_ptr(MissingDatabaseKeyException(secret)))
                    .advice.contains(QStringLiteral("نسخة احتياطية")));
    EXPECT_TRUE(describeStartupFailure(std::make_exception_ptr(SecureStoreException(secret, QStringLiteral("locked"))))
                    .advice.contains(QStringLiteral("افتح سلسلة المفاتيح")));
}
