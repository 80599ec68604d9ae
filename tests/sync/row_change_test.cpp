// Row changes and change sets: the JSON forms peers exchange, read strictly.
#include "features/sync/application/change_set_codec.h"
#include "features/sync/domain/row_change.h"

#include "db/db_test_support.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace bervasto::test {
namespace {

// A fully valid deleted change, reused as the base of several cases.
const QByteArray kChange = R"({"table":"cases","id":"k1","hlc":"5:0:a","isDeleted":true,"values":{"id":"k1"}})";

// One parameter case; name becomes the test's suffix through the lambda at the end of the
// instantiation.
struct Reading {
    const char* name;
    QByteArray json; // a whole change set
    bool accepted;
};

// Wraps comma-joined change texts in a set whose origin is "dev".
QByteArray setOf(const QByteArray& changes)
{
    return R"({"originDeviceId":"dev","changes":[)" + changes + "]}";
}

class ChangeSetReading : public ::testing::TestWithParam<Reading> { };

TEST_P(ChangeSetReading, AcceptsOnlyTheWrittenForm)
{
    const Reading& c = GetParam();
    // Unparseable text gives an empty object here, which fromJson must refuse just as
    // fromJsonBytes refuses the text.
    const QJsonObject object = QJsonDocument::fromJson(c.json).object();
    // The object reader and the byte reader must agree on every case.
    if (c.accepted) {
        EXPECT_NO_THROW(ChangeSet::fromJson(object));
        EXPECT_NO_THROW(ChangeSet::fromJsonBytes(c.json));
    } else {
        EXPECT_THROW(ChangeSet::fromJson(object), FormatException);
        EXPECT_THROW(ChangeSet::fromJsonBytes(c.json), FormatException);
    }
}

// A missing or null isDeleted and extra keys are accepted. isDeleted as text, missing or array
// values, a non-string hlc, id or origin, a missing table, a non-object element, and changes
// missing or given as an object are refused. A single bad change refuses the whole set.
INSTANTIATE_TEST_SUITE_P(Cases, ChangeSetReading,
    ::testing::Values(Reading { "whole", setOf(kChange), true }, Reading { "noChanges", setOf(""), true },
        Reading { "noIsDeleted", setOf(R"({"table":"cases","id":"k1","hlc":"5:0:a","values":{}})"), true },
        Reading {
            "nullIsDeleted", setOf(R"({"table":"cases","id":"k1","hlc":"5:0:a","isDeleted":null,"values":{}})"), true },
        Reading { "extraKey", setOf(R"({"table":"cases","id":"k1","hlc":"5:0:a","values":{},"more":1})"), true },
        Reading { "textIsDeleted", setOf(R"({"table":"cases","id":"k1","hlc":"5:0:a","isDeleted":"true","values":{}})"),
            false },
        Reading { "noValues", setOf(R"({"table":"cases","id":"k1","hlc":"5:0:a"})"), false },
        Reading { "valuesArray", setOf(R"({"table":"cases","id":"k1","hlc":"5:0:a","values":[]})"), false },
        Reading { "numberHlc", setOf(R"({"table":"cases","id":"k1","hlc":5,"values":{}})"), false },
        Reading { "noTable", setOf(R"({"id":"k1","hlc":"5:0:a","values":{}})"), false },
        Reading { "numberId", setOf(R"({"table":"cases","id":1,"hlc":"5:0:a","values":{}})"), false },
        Reading { "elementNotObject", setOf(kChange + ",5"), false },
        Reading { "secondChangeWrong", setOf(kChange + R"(,{"table":"cases"})"), false },
        Reading { "noOrigin", R"({"changes":[]})", false },
        Reading { "numberOrigin", R"({"originDeviceId":7,"changes":[]})", false },
        Reading { "changesObject", R"({"originDeviceId":"d","changes":{}})", false },
        Reading { "noChangesKey", R"({"originDeviceId":"d"})", false }),
    [](const auto& info) { return std::string(info.param.name); });

// Text that does not parse to a JSON object (an array, truncated text, empty text, nonsense)
// throws FormatException rather than giving an empty set.
TEST(ChangeSetBytes, RefusesWhatIsNotAJsonObject)
{
    for (const QByteArray& text :
        { QByteArray("[]"), QByteArray("{\"originDeviceId\":"), QByteArray(""), QByteArray("nonsense") })
        EXPECT_THROW(ChangeSet::fromJsonBytes(text), FormatException) << text.constData();
}

// The values stress escaping (quote, backslash, newline, tab, control character, Arabic, an emoji)
// and number kinds: 12.0 is a whole real, and -9007199254740993 is -(2^53 + 1), which a double
// cannot hold exactly, so it must stay an integer.
RowChange sampleChange(bool deleted)
{
    RowChange change;
    change.table = QStringLiteral("cases");
    change.id = QStringLiteral("k1");
    change.hlc = QStringLiteral("1700000000000:3:dev-a");
    change.isDeleted = deleted;
    change.values = {
        { QStringLiteral("id"), QStringLiteral("k1") },
        { QStringLiteral("updated_at"), QStringLiteral("1700000000000:3:dev-a") },
        { QStringLiteral("is_deleted"), qint64(deleted ? 1 : 0) },
        { QStringLiteral("subject"), QStringLiteral("نزاع \"إيجار\" \\ سطر\nثان\t\x01 😀") },
        { QStringLiteral("fee_amount"), 12.0 },
        { QStringLiteral("ratio"), 0.1 },
        { QStringLiteral("year"), qint64(-9007199254740993) },
        { QStringLiteral("opponent_name"), SqlValue() },
    };
    return change;
}

TEST(RowChangeJson, RoundTripsThroughBothForms)
{
    // Both the deleted and the live form of the change.
    for (bool deleted : { true, false }) {
        const ChangeSet set { QStringLiteral("dev-a"), { sampleChange(deleted) } };
        // Each form reads back to an equal set.
        EXPECT_EQ(ChangeSet::fromJson(set.toJson()), set);
        EXPECT_EQ(ChangeSet::fromJsonBytes(set.toJsonBytes()), set);
        // The text writer and Qt's JSON writer say the same.
        EXPECT_EQ(ChangeSet::fromJson(QJsonDocument::fromJson(set.toJsonBytes()).object()),
            ChangeSet::fromJsonBytes(QJsonDocument(set.toJson()).toJson()));
    }
}

TEST(RowChangeJson, WithoutIsDeletedReadsAsLive)
{
    // With no isDeleted key, the change reads as live and its values are still read.
    const RowChange change = RowChange::fromJson(
        QJsonDocument::fromJson(R"({"table":"t","id":"x","hlc":"1:0:a","values":{"id":"x"}})").object());
    EXPECT_FALSE(change.isDeleted);
    EXPECT_EQ(change.values.value(QStringLiteral("id")), SqlValue(QStringLiteral("x")));
}

TEST(RowChangeJson, ByteStringsAreArraysOfByteValues)
{
    RowChange change = sampleChange(false);
    // A three-byte string including 0xff, and an empty byte string.
    change.values
        = { { QStringLiteral("bytes"), QByteArray("\x01\x02\xff", 3) }, { QStringLiteral("empty"), QByteArray() } };
    const QByteArray text = ChangeSet { QStringLiteral("d"), { change } }.toJsonBytes();
    // Byte strings are written as arrays of decimal byte values, and an empty one as [].
    EXPECT_TRUE(text.contains(R"("bytes":[1,2,255])")) << text.constData();
    EXPECT_TRUE(text.contains(R"("empty":[])")) << text.constData();
    EXPECT_EQ(change.toJson()[QStringLiteral("values")][QStringLiteral("bytes")].toArray(), (QJsonArray { 1, 2, 255 }));
    const RowChange back = ChangeSet::fromJsonBytes(text).changes.front();
    EXPECT_EQ(back.values.value(QStringLiteral("bytes")), SqlValue(QByteArray("\x01\x02\xff", 3)));
    // An empty array is an empty, present byte string, never NULL.
    EXPECT_EQ(back.values.value(QStringLiteral("empty")).type(), SqlValue::Type::blob);
}

TEST(RowChangeJson, KeepsTheKindsOfValueApart)
{
    RowChange change = sampleChange(false);
    // One value of each kind, including 2.0 as a whole real.
    change.values = { { QStringLiteral("i"), qint64(1) }, { QStringLiteral("r"), 1.5 }, { QStringLiteral("w"), 2.0 },
        { QStringLiteral("t"), QStringLiteral("1") }, { QStringLiteral("b"), QByteArray("1") },
        { QStringLiteral("n"), SqlValue() } };
    const SqlRow back
        = ChangeSet::fromJsonBytes(ChangeSet { QStringLiteral("d"), { change } }.toJsonBytes()).changes.front().values;
    using T = SqlValue::Type;
    // Integer, real, text and blob keep their kinds, and null stays present as a key rather than
    // being dropped.
    EXPECT_EQ(back.value(QStringLiteral("i")), SqlValue(qint64(1)));
    EXPECT_EQ(back.value(QStringLiteral("r")), SqlValue(1.5));
    EXPECT_EQ(back.value(QStringLiteral("t")).type(), T::text);
    EXPECT_EQ(back.value(QStringLiteral("b")).type(), T::blob);
    EXPECT_EQ(back.value(QStringLiteral("n")).type(), T::null);
    EXPECT_TRUE(back.contains(QStringLiteral("n")));
    // A whole real number may come back as an integer; the two compare equal, text does not.
    RowChange asText = change;
    asText.values[QStringLiteral("i")] = QStringLiteral("1");
    EXPECT_NE(asText, change);
}

TEST(RowChangeJson, ArraysThatAreNoBytesAreSetAside)
{
    // Keys a to e are not byte strings: 256 is out of range, -1 is negative, 1.5 is not whole, "1"
    // is a string, and e is an object. f is a valid byte string.
    const QJsonObject json = QJsonDocument::fromJson(R"({"table":"documents","id":"d","hlc":"1:0:a","values":{
        "id":"d","a":[256],"b":[-1],"c":[1.5],"d":["1"],"e":{"x":1},"f":[0,255]}})")
                                 .object();
    const RowChange change = RowChange::fromJson(json);
    // Unusable keys are listed in order and left out of values, while f becomes the 2-byte blob
    // 0x00 0xff.
    EXPECT_EQ(change.unusable, (QStringList { "a", "b", "c", "d", "e" }));
    EXPECT_EQ(change.values.value(QStringLiteral("f")), SqlValue(QByteArray("\x00\xff", 2)));
    EXPECT_FALSE(change.values.contains(QStringLiteral("a")));
}

TEST(ChangeSetCodec, EncodesAndDecodesALargeDocumentOffTheCallingThread)
{
    app();
    // 131 is odd, so (i * 131) & 0xff runs through all 256 values once in every block of 256
    // bytes.
    QByteArray bytes(qsizetype(5) * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 131) & 0xff);
    RowChange change = sampleChange(false);
    change.table = QStringLiteral("documents");
    change.values[QStringLiteral("bytes")] = bytes;
    const ChangeSet set { QStringLiteral("dev-a"), { change } };
    const QByteArray text = await(encodeChangeSet(set));
    // Each block of 256 bytes writes 658 digits and 256 commas, 914 characters. 5 MiB is 20480
    // blocks, about 18.7 million characters, so the text must exceed 17 million.
    EXPECT_GT(text.size(), 17'000'000);
    // The large text decodes back to an equal set.
    EXPECT_EQ(await(decodeChangeSet(text)), set);
    // A truncated text's FormatException comes through await.
    EXPECT_THROW(await(decodeChangeSet(QByteArray("{"))), FormatException);
}

} // namespace
} // namespace bervasto::test
