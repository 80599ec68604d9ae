#include "core/util/uuid.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

namespace bervasto {
namespace {

TEST(NewUuidTest, VersionFourLowerCaseForm)
{
    const QRegularExpression form(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    QSet<QString> seen;
    QSet<QChar> variants;
    for (int i = 0; i < 2000; ++i) {
        const QString id = newUuid();
        ASSERT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
        variants.insert(id[19]);
    }
    EXPECT_EQ(seen.size(), 2000);
    // The variant digit keeps two random bits: all four values turn up.
    EXPECT_EQ(variants.size(), 4);
}

TEST(NewUuidTest, RandomBitsAreNotStuck)
{
    // Each of the 122 random bits must be seen both set and clear over many ids.
    QByteArray ones(32, 0), zeros(32, 0);
    for (int i = 0; i < 500; ++i) {
        const QString hex = newUuid().remove(u'-');
        for (int d = 0; d < 32; ++d) {
            const int v = hex[d].toLatin1() <= '9' ? hex[d].toLatin1() - '0' : hex[d].toLatin1() - 'a' + 10;
            ones[d] = static_cast<char>(ones[d] | v);
            zeros[d] = static_cast<char>(zeros[d] | (~v & 0xf));
        }
    }
    for (int d = 0; d < 32; ++d) {
        if (d == 12) { // version digit, always 4
            EXPECT_EQ(ones[d], 0x4);
            continue;
        }
        if (d == 16) { // variant digit: top bits 1 and 0
            EXPECT_EQ(ones[d], 0xb);
            EXPECT_EQ(zeros[d], 0x7);
            continue;
        }
        EXPECT_EQ(ones[d], 0xf) << "digit " << d;
        EXPECT_EQ(zeros[d], 0xf) << "digit " << d;
    }
}

} // namespace
} // namespace bervasto
