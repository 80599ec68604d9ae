// The frame reader over any bytes: read whole and in pieces it must cut the same bodies and stop
// at the same oversized header, and every message it yields must survive a round trip.
#include "features/sync/application/lan_frames.h"
#include "features/sync/application/sync_auth_exception.h"

#include <QJsonDocument>

#include <cstdint>
#include <cstdlib>

using namespace bervasto;

namespace {

struct Outcome {
    QList<QByteArray> bodies;
    bool oversized = false;
    qsizetype left = 0;
};

// The first input byte picks the limit and the piece size.
Outcome readStream(QByteArrayView stream, qsizetype piece, qint64 limit)
{
    Outcome out;
    lan::FrameReader reader;
    for (qsizetype at = 0; at < stream.size() && !out.oversized; at += piece) {
        reader.append(stream.sliced(at, std::min(piece, stream.size() - at)));
        try {
            while (std::optional<QByteArray> body = reader.next(limit))
                out.bodies.append(*body);
        } catch (const SyncAuthException&) {
            out.oversized = true;
        }
    }
    if (!out.oversized)
        out.left = reader.buffered();
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const qint64 limit = (data[0] & 0x80) ? lan::kMaxFrameBytes : qint64 { data[0] & 0x7f } * 16;
    const qsizetype piece = (data[0] & 0x0f) + 1;
    const QByteArrayView stream(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const Outcome whole = readStream(stream, std::max<qsizetype>(stream.size(), 1), limit);
    const Outcome pieces = readStream(stream, piece, limit);
    if (whole.bodies != pieces.bodies || whole.oversized != pieces.oversized || whole.left != pieces.left)
        std::abort();

    for (const QByteArray& body : whole.bodies) {
        const std::optional<QJsonObject> message = lan::decodeFrameBody(body);
        if (!message)
            continue;
        if (!lan::isStrictUtf8(body))
            std::abort();
        // Encoded again and read back, a message is itself.
        lan::FrameReader again;
        again.append(lan::encodeFrame(*message));
        const std::optional<QByteArray> reread = again.next(lan::kMaxFrameBytes);
        if (!reread || lan::decodeFrameBody(*reread) != message)
            std::abort();
    }
    return 0;
}
