#include "features/sync/application/lan_frames.h"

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

bool isStrictUtf8(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xbf;
        if (c >= 0xc2 && c <= 0xdf) {
            extra = 1;
        } else if (c >= 0xe0 && c <= 0xef) {
            extra = 2;
            if (c == 0xe0)
                low = 0xa0; // overlong
            else if (c == 0xed)
                high = 0x9f; // surrogates
        } else if (c >= 0xf0 && c <= 0xf4) {
            extra = 3;
            if (c == 0xf0)
                low = 0x90; // overlong
            else if (c == 0xf4)
                high = 0x8f; // above U+10FFFF
        } else {
            return false;
        }
        if (n - i <= extra)
            return false;
        if (p[i + 1] < low || p[i + 1] > high)
            return false;
        for (int k = 2; k <= extra; ++k) {
            if ((p[i + k] & 0xc0) != 0x80)
                return false;
        }
        i += extra + 1;
    }
    return true;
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

qint64 FrameReader::missing() const
{
    const qint64 want = pending_ < 0 ? 4 : pending_;
    return std::max<qint64>(want - buffered(), 0);
}

} // namespace bervasto::lan
