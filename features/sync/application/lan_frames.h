#pragma once

// The LAN link's frames: a 4-byte big-endian body length, then one UTF-8 JSON object.
// Qt Core only, so the fuzz target builds it on its own.

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>

#include "core/util/utf8.h"
#include "features/sync/application/change_set_message.h"

#include <optional>

namespace bervasto::lan {

// The largest body a receiver takes once a link is authenticated.
inline constexpr qint64 kMaxFrameBytes = 134'217'728;
// The largest change set text of one "changeset" message: a larger export goes as several.
inline constexpr qsizetype kMaxSetBytes = qsizetype(64) * 1024 * 1024;
// The largest body before authentication: handshake messages are tiny, and an unknown peer must
// not make us hold much.
inline constexpr qint64 kHandshakeFrameBytes = qint64(64) * 1024;

// The whole frame of one message.
QByteArray encodeFrame(const QJsonObject& message);

// The 4-byte length header of a body of that size.
QByteArray frameHeader(qsizetype bodySize);

using bervasto::isStrictUtf8;

// The message a body holds, or nothing when it is not strict UTF-8, not JSON, or not an object.
std::optional<QJsonObject> decodeFrameBody(const QByteArray& body);

// Cuts a byte stream into frame bodies. Nothing is reserved from a length header: the buffer
// grows only with bytes that have arrived.
class FrameReader {
public:
    void append(QByteArrayView bytes);

    // The next whole body, or nothing while its bytes have not all arrived. A length above
    // `limit` throws SyncAuthException("oversized frame"); the reader is then of no further use.
    std::optional<QByteArray> next(qint64 limit);

    // How many more bytes the next header or body needs.
    qint64 missing() const;
    // The length of the body under way once its header is read; -1 while a header is due.
    qint64 pendingLength() const { return pending_; }
    // The caller takes the body under way elsewhere (straight from the socket): the bytes of it
    // already buffered are handed over, and a header is due next.
    QByteArray handOverBody();
    qsizetype buffered() const { return buffer_.size() - start_; }

private:
    QByteArray buffer_;
    qsizetype start_ = 0;
    qint64 pending_ = -1;
};

} // namespace bervasto::lan
