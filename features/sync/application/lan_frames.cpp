#include "features/sync/application/lan_frames.h"

#include "core/util/utf8.h"
#include "features/sync/application/sync_auth_exception.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace bervasto::lan {

QByteArray frameHeader(qsizetype bodySize)
{
    const auto size = static_cast<quint32>(bodySize);
    QByteArray header;
    header.reserve(4);
    header.append(static_cast<char>((size >> 24) & 0xff));
    header.append(static_cast<char>((size >> 16) & 0xff));
    header.append(static_cast<char>((size >> 8) & 0xff));
    header.append(static_cast<char>(size & 0xff));
    return header;
}

QByteArray encodeFrame(const QJsonObject& message)
{
    const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
    QByteArray frame = frameHeader(body.size());
    frame.reserve(body.size() + 4);
    frame.append(body);
    return frame;
}

std::optional<QJsonObject> decodeFrameBody(const QByteArray& body)
{
    if (body.isEmpty() || !isStrictUtf8(body))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

void FrameReader::append(QByteArrayView bytes)
{
    // Consumed bytes are dropped once they are most of the buffer, so many small frames in one
    // chunk cost no quadratic copying.
    if (start_ > 0 && start_ >= buffer_.size() / 2) {
        buffer_.remove(0, start_);
        start_ = 0;
    }
    buffer_.append(bytes);
}

std::optional<QByteArray> FrameReader::next(qint64 limit)
{
    if (pending_ < 0) {
        if (buffered() < 4)
            return std::nullopt;
        const auto* p = reinterpret_cast<const unsigned char*>(buffer_.constData() + start_);
        const qint64 length = (qint64(p[0]) << 24) | (qint64(p[1]) << 16) | (qint64(p[2]) << 8) | qint64(p[3]);
        start_ += 4;
        if (length > limit) {
            buffer_.clear();
            start_ = 0;
            throw SyncAuthException(QStringLiteral("oversized frame"));
        }
        pending_ = length;
    }
    if (buffered() < pending_)
        return std::nullopt;
    QByteArray body = buffer_.mid(start_, pending_);
    start_ += pending_;
    pending_ = -1;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    return body;
}

QByteArray FrameReader::handOverBody()
{
    QByteArray taken = buffer_.mid(start_, std::min<qint64>(buffered(), std::max<qint64>(pending_, 0)));
    start_ += taken.size();
    pending_ = -1;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    return taken;
}

qint64 FrameReader::missing() const
{
    const qint64 want = pending_ < 0 ? 4 : pending_;
    return std::max<qint64>(want - buffered(), 0);
}

} // namespace bervasto::lan
