// The frame reader and body decoding, on bytes alone.
#include "features/sync/application/lan_frames.h"
#include "features/sync/application/sync_auth_exception.h"

#include "case_names.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace bervasto::lan {
namespace {

// Big-endian, most significant byte first: 258 gives the bytes 00 00 01 02.
QByteArray header(quint32 length)
{
    QByteArray bytes(4, '\0');
    bytes[0] = char(length >> 24);
    bytes[1] = char(length >> 16);
    bytes[2] = char(length >> 8);
    bytes[3] = char(length);
    return bytes;
}

// Frames arbitrary bytes, unlike encodeFrame, so malformed bodies can be put on the stream.
QByteArray frameOf(const QByteArray& body)
{
    return header(quint32(body.size())) + body;
}

QJsonObject message(int n)
{
    // The non-ASCII text gives multi-byte characters that small steps split across reads.
    return QJsonObject { { QStringLiteral("type"), QStringLiteral("changeset") }, { QStringLiteral("n"), n },
        { QStringLiteral("text"), QStringLiteral("سلام") } };
}

// Feeds the stream in pieces of `step` bytes (0: all at once) and decodes every body.
QList<QJsonObject> readAll(const QByteArray& stream, qsizetype step)
{
    FrameReader reader;
    QList<QJsonObject> out;
    // A step of 0 makes the whole stream one piece; the max with 1 keeps the piece from being 0.
    const qsizetype piece = step == 0 ? std::max<qsizetype>(stream.size(), 1) : step;
    for (qsizetype at = 0; at < stream.size(); at += piece) {
        // The last piece is cut to what remains, e.g. 10 bytes in steps of 3 arrive as 3, 3, 3 and
        // 1.
        reader.append(QByteArrayView(stream).sliced(at, std::min(piece, stream.size() - at)));
        // Drains after every append, since one piece can complete several frames.
        while (std::optional<QByteArray> body = reader.next(kMaxFrameBytes)) {
            if (auto object = decodeFrameBody(*body))
                out.append(*object);
        }
    }
    // Once the whole stream has been read, no bytes may be left waiting.
    EXPECT_EQ(reader.buffered(), 0);
    return out;
}

class SplitReads : public ::testing::TestWithParam<qsizetype> { };

// A frame split over many reads (inside its header too), and several frames in one read.
TEST_P(SplitReads, EveryFrameArrivesWholeAndInOrder)
{
    const QByteArray stream = encodeFrame(message(1)) + encodeFrame(message(2)) + encodeFrame(message(3));
    EXPECT_EQ(readAll(stream, GetParam()), (QList<QJsonObject> { message(1), message(2), message(3) }));
}

// Step 1 splits every header byte by byte; 0 delivers all three frames in one read.
INSTANTIATE_TEST_SUITE_P(Steps, SplitReads, ::testing::Values(0, 1, 2, 3, 5, 7, 64));

TEST(FrameReader, BodyIsWaitedForAndNothingIsReservedForIt)
{
    FrameReader reader;
    // A header announcing the largest allowed body: next() waits, buffered() stays 0 and missing()
    // counts the whole body.
    reader.append(header(quint32(kMaxFrameBytes)));
    EXPECT_FALSE(reader.next(kMaxFrameBytes).has_value());
    EXPECT_EQ(reader.missing(), kMaxFrameBytes);
    EXPECT_EQ(reader.buffered(), 0);
    reader.append("{}");
    EXPECT_FALSE(reader.next(kMaxFrameBytes).has_value());
    // missing() falls by the body bytes received: two bytes of "{}" leave kMaxFrameBytes - 2.
    EXPECT_EQ(reader.missing(), kMaxFrameBytes - 2);
}

struct LimitCase {
    quint32 length;
    qint64 limit;
    bool refused;
};

class Limits : public ::testing::TestWithParam<LimitCase> { };

TEST_P(Limits, LengthAboveTheLimitIsAnOversizedFrame)
{
    FrameReader reader;
    reader.append(header(GetParam().length));
    // An accepted length only waits for its body; a refused one makes next() throw
    // SyncAuthException.
    if (!GetParam().refused) {
        EXPECT_FALSE(reader.next(GetParam().limit).has_value());
        return;
    }
    try {
        reader.next(GetParam().limit);
        ADD_FAILURE() << "no error";
    } catch (const SyncAuthException& e) {
        EXPECT_EQ(e.message(), QStringLiteral("oversized frame"));
        EXPECT_EQ(e.toString(), QStringLiteral("SyncAuthException: oversized frame"));
    }
}

// Each limit is probed at its edge: a length equal to it is accepted, one more is refused, and so
// is 0xffffffff.
INSTANTIATE_TEST_SUITE_P(Cases, Limits,
    ::testing::Values(LimitCase { 134217728, kMaxFrameBytes, false }, LimitCase { 134217729, kMaxFrameBytes, true },
        LimitCase { 0xffffffff, kMaxFrameBytes, true }, LimitCase { 65536, kHandshakeFrameBytes, false },
        LimitCase { 65537, kHandshakeFrameBytes, true }));

struct BodyCase {
    const char* label;
    QByteArray body;
    bool isMessage;
};

class Bodies : public ::testing::TestWithParam<BodyCase> { };

// A body that is not strict UTF-8, not JSON or not an object is dropped; the next frame still
// arrives.
TEST_P(Bodies, OnlyStrictUtf8JsonObjectsAreMessages)
{
    // A frame built from the case's raw body, followed by a valid one, read in pieces of 3 bytes.
    const QByteArray stream = frameOf(GetParam().body) + encodeFrame(message(9));
    const QList<QJsonObject> got = readAll(stream, 3);
    // Valid bodies yield both objects; invalid ones yield only the following message.
    ASSERT_EQ(got.size(), GetParam().isMessage ? 2 : 1);
    EXPECT_EQ(got.last(), message(9));
}

// ByLabel turns spaces in labels into underscores, e.g. "not json" becomes not_json.
INSTANTIATE_TEST_SUITE_P(Cases, Bodies,
    ::testing::Values(BodyCase { "empty", QByteArray(), false }, BodyCase { "array", "[1,2]", false },
        BodyCase { "number", "1", false }, BodyCase { "not json", "{\"a\":", false },
        BodyCase { "trailing", "{} x", false }, BodyCase { "object", "{\"a\":1}", true },
        BodyCase { "arabic", "{\"a\":\"\xd8\xb3\xd9\x84\xd8\xa7\xd9\x85\"}", true },
        BodyCase { "four bytes", "{\"a\":\"\xf0\x9f\x98\x80\"}", true },
        BodyCase { "lone continuation", "{\"a\":\"\x80\"}", false },
        BodyCase { "overlong slash", "{\"a\":\"\xc0\xaf\"}", false },
        BodyCase { "overlong three", "{\"a\":\"\xe0\x80\xaf\"}", false },
        BodyCase { "surrogate", "{\"a\":\"\xed\xa0\x80\"}", false },
        BodyCase { "above max", "{\"a\":\"\xf4\x90\x80\x80\"}", false },
        BodyCase { "truncated", "{\"a\":\"\xd8\"}", false }, BodyCase { "latin1", "{\"a\":\"\xe9\"}", false }),
    test::ByLabel {});

TEST(Frames, EncodedFrameIsBigEndianLengthThenCompactUtf8)
{
    const QByteArray frame = encodeFrame(QJsonObject { { QStringLiteral("type"), QStringLiteral("ب") } });
    // Compact JSON with no spaces; the header counts UTF-8 bytes, not characters.
    const QByteArray body = "{\"type\":\"\xd8\xa8\"}";
    EXPECT_EQ(frame, header(quint32(body.size())) + body);
}

} // namespace
} // namespace bervasto::lan
