/*
 * Checks the value codec byte for byte and the method codec built on it. Each well-formed case
 * must encode to exact bytes and decode back to a value of the expected type. Each malformed input
 * must raise CodecException. Nesting is accepted up to maxCodecDepth and refused one level past
 * it. The last test covers method calls and reply envelopes, and which exception each bad reply
 * raises.
 */
#include "bervasto/channels/codec.h"
#include "bervasto/channels/method_channel.h"

#include <QDateTime>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace bervasto::channels;

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// One round-trip case. The bytes are the exact encoding of value, and decoded is used where
// decoding widens the type.
struct EncodeCase {
    const char* name;
    QVariant value;
    QByteArray bytes;
    QVariant decoded; // what comes back; invalid means the value itself
};

class EncodeTest : public ::testing::TestWithParam<EncodeCase> { };

TEST_P(EncodeTest, EncodesToTheseBytesAndBack)
{
    const EncodeCase& c = GetParam();
    EXPECT_EQ(encodeValue(c.value).toHex(), c.bytes.toHex());
    // Decoding can widen the type. The cases show int and uint coming back as qint64, float as
    // double, a null QString as an empty one, QStringList as QVariantList and QVariantHash as
    // QVariantMap.
    const QVariant expected = c.decoded.isValid() ? c.decoded : c.value;
    const QVariant back = decodeValue(c.bytes);
    // The type is checked on its own because QVariant equality compares numbers across types.
    // Without this check, int 1 would pass against qint64 1.
    EXPECT_EQ(back.typeId(), expected.typeId());
    EXPECT_EQ(back, expected);
}

QString longText()
{
    return QString(200, QLatin1Char('a'));
}

// Shows that a length of 128 or more takes a second varint byte: 200 is 0x48 plus the continuation
// bit (0xc8), then 200 >> 7 = 1.
QByteArray longTextBytes()
{
    // 200 = 0xc8 0x01 as LEB128.
    return hex("05c801") + QByteArray(200, 'a');
}

// From the cases, each value is a one-byte tag followed by its payload. Integers are 8
// little-endian bytes, so -2 is fe followed by seven ff. Text and bytes are a varint length then
// the raw bytes, and lists and maps are a varint count then their items.
INSTANTIATE_TEST_SUITE_P(Values, EncodeTest,
    ::testing::Values(EncodeCase { "null", QVariant(), hex("00"), {} },
        EncodeCase { "true", QVariant(true), hex("01"), {} }, EncodeCase { "false", QVariant(false), hex("02"), {} },
        EncodeCase { "int", QVariant(1), hex("030100000000000000"), QVariant(qint64(1)) },
        EncodeCase { "negative", QVariant(qint64(-2)), hex("03feffffffffffffff"), {} },
        EncodeCase { "int64 max", QVariant(std::numeric_limits<qint64>::max()), hex("03ffffffffffffff7f"), {} },
        EncodeCase { "uint", QVariant(uint(7)), hex("030700000000000000"), QVariant(qint64(7)) },
        EncodeCase { "double", QVariant(1.5), hex("04000000000000f83f"), {} },
        EncodeCase { "float", QVariant(0.5f), hex("04000000000000e03f"), QVariant(0.5) },
        EncodeCase { "empty text", QVariant(QString()), hex("0500"), QVariant(QString("")) },
        EncodeCase { "arabic text", QVariant(QStringLiteral("مرحبا")), hex("050ad985d8b1d8add8a8d8a7"), {} },
        EncodeCase { "long text", QVariant(longText()), longTextBytes(), {} },
        EncodeCase { "bytes", QVariant(QByteArray("\x00\xff", 2)), hex("060200ff"), {} },
        EncodeCase { "empty list", QVariant(QVariantList {}), hex("0700"), {} },
        EncodeCase { "list", QVariant(QVariantList { 1, QStringLiteral("a"), QVariant() }),
            hex("0703"
                "030100000000000000"
                "050161"
                "00"),
            QVariant(QVariantList { qint64(1), QStringLiteral("a"), QVariant() }) },
        EncodeCase { "string list", QVariant(QStringList { QStringLiteral("x") }), hex("0701050178"),
            QVariant(QVariantList { QStringLiteral("x") }) },
        EncodeCase { "map", QVariant(QVariantMap { { QStringLiteral("b"), true }, { QStringLiteral("a"), false } }),
            hex("0802"
                "050161"
                "02"
                "050162"
                "01"),
            {} },
        EncodeCase { "hash", QVariant(QVariantHash { { QStringLiteral("k"), QVariant() } }),
            hex("0801"
                "05016b"
                "00"),
            QVariant(QVariantMap { { QStringLiteral("k"), QVariant() } }) },
        EncodeCase { "nested", QVariant(QVariantMap { { QStringLiteral("l"), QVariantList { QVariantMap {} } } }),
            hex("0801"
                "05016c"
                "0701"
                "0800"),
            {} }),
    [](const auto& info) {
        // gtest allows only letters, digits and underscores in parameter names, so "int64 max"
        // becomes "int64_max".
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// -0.0 compares equal to 0.0, so the sign bit is checked separately. NaN never equals itself, so
// it is tested with isnan instead.
TEST(Codec, DoublesKeepTheirBits)
{
    for (const double value : { 0.0, -0.0, 1e-300, std::numeric_limits<double>::infinity() }) {
        const QVariant back = decodeValue(encodeValue(value));
        EXPECT_EQ(std::signbit(back.toDouble()), std::signbit(value));
        EXPECT_EQ(back.toDouble(), value);
    }
    EXPECT_TRUE(std::isnan(decodeValue(encodeValue(std::nan(""))).toDouble()));
}

// Bytes that decodeValue must reject, each cut short or breaking one rule of the format.
struct MalformedCase {
    const char* name;
    QByteArray bytes;
};

class MalformedTest : public ::testing::TestWithParam<MalformedCase> { };

TEST_P(MalformedTest, IsRefused)
{
    EXPECT_THROW(decodeValue(GetParam().bytes), CodecException);
}

// Builds depth one-element lists wrapped around a single null. For example, nested(2) gives 07 01
// 07 01 00.
QByteArray nested(int depth)
{
    QByteArray out;
    for (int i = 0; i < depth; ++i)
        out += hex("0701");
    return out + hex("00");
}

// bad_utf8 holds c3 followed by 28, which is not a continuation byte. repeated_key holds two
// entries keyed "a". trailing is a complete null followed by one more byte.
INSTANTIATE_TEST_SUITE_P(Values, MalformedTest,
    ::testing::Values(MalformedCase { "empty", QByteArray() }, MalformedCase { "unknown_tag", hex("09") },
        MalformedCase { "short_int", hex("03010203") }, MalformedCase { "short_double", hex("040000") },
        MalformedCase { "text_past_end", hex("050561") }, MalformedCase { "huge_length", hex("06ffffffffffffffff7f") },
        MalformedCase { "endless_length", hex("05ffffffffffffffffffff01") },
        MalformedCase { "bad_utf8", hex("0502c328") }, MalformedCase { "list_past_end", hex("070300") },
        MalformedCase { "key_not_text", hex("08010100") },
        MalformedCase { "repeated_key", hex("0802050161000501610100") }, MalformedCase { "trailing", hex("0000") },
        MalformedCase { "too_deep", nested(maxCodecDepth + 1) }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Codec, AcceptsNestingUpToTheLimit)
{
    EXPECT_NO_THROW(decodeValue(nested(maxCodecDepth)));
}

// Encoding throws rather than dropping data: a QDateTime is refused even inside a list, and a
// qulonglong above the qint64 range is refused.
TEST(Codec, RefusesValuesItCannotCarry)
{
    EXPECT_THROW(encodeValue(QDateTime::currentDateTime()), CodecException);
    EXPECT_THROW(encodeValue(QVariantList { QVariant::fromValue(QDateTime()) }), CodecException);
    EXPECT_THROW(encodeValue(QVariant(std::numeric_limits<qulonglong>::max())), CodecException);
}

// A call encodes as its method name as text followed by its arguments value. Here that is "read"
// followed by a one-entry map.
TEST(MethodCodec, CallsAndEnvelopesRoundTrip)
{
    const MethodCall call { QStringLiteral("read"),
        QVariantMap { { QStringLiteral("key"), QStringLiteral("db_key") } } };
    const QByteArray bytes = encodeMethodCall(call);
    EXPECT_EQ(bytes.toHex(),
        hex("050472656164"
            "0801"
            "05036b6579"
            "050664625f6b6579")
            .toHex());
    const MethodCall back = decodeMethodCall(bytes);
    EXPECT_EQ(back.method, call.method);
    EXPECT_EQ(back.arguments, call.arguments);

    // A success envelope is 00 followed by the encoded result, so true gives 00 01.
    EXPECT_EQ(encodeSuccessEnvelope(true).toHex(), hex("0001").toHex());
    EXPECT_EQ(decodeEnvelope(encodeSuccessEnvelope(QStringLiteral("v")), {}, {}), QVariant(QStringLiteral("v")));
    try {
        decodeEnvelope(
            encodeErrorEnvelope(QStringLiteral("locked"), QStringLiteral("The keyring is locked"), 3), {}, {});
        FAIL() << "no exception";
    } catch (const PlatformException& e) {
        EXPECT_EQ(e.code(), QStringLiteral("locked"));
        EXPECT_EQ(e.message(), QStringLiteral("The keyring is locked"));
        EXPECT_EQ(e.details(), QVariant(qint64(3)));
    }
    // An empty reply is reported as a missing plugin, not as a codec error.
    EXPECT_THROW(decodeEnvelope(QByteArray(), {}, {}), MissingPluginException);
    EXPECT_THROW(decodeEnvelope(hex("02"), {}, {}), CodecException);
    // A success envelope holding a null followed by one extra byte is refused as trailing data.
    EXPECT_THROW(decodeEnvelope(hex("000000"), {}, {}), CodecException);
    // The method name must be text, and after the arguments nothing may follow; 0501610000 has an
    // extra byte.
    EXPECT_THROW(decodeMethodCall(hex("0000")), CodecException);
    EXPECT_THROW(decodeMethodCall(hex("0501610000")), CodecException);
}

} // namespace
