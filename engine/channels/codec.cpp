#include "bervasto/channels/codec.h"

#include <QStringDecoder>
#include <QVariantHash>
#include <QVariantList>
#include <QVariantMap>

#include <bit>
#include <cstring>
#include <limits>

namespace bervasto::channels {
namespace {

void appendSize(QByteArray& out, quint64 size)
{
    do {
        char byte = char(size & 0x7f);
        size >>= 7;
        if (size != 0)
            byte = char(byte | 0x80);
        out.append(byte);
    } while (size != 0);
}

template <typename T> void appendFixed(QByteArray& out, T value)
{
    static_assert(sizeof(T) == 8);
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i)
        out.append(char((bits >> (8 * i)) & 0xff));
}

void appendText(QByteArray& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    out.append(tag::text);
    appendSize(out, quint64(utf8.size()));
    out.append(utf8);
}

void append(QByteArray& out, const QVariant& value, int depth);

void appendList(QByteArray& out, const QVariantList& list, int depth)
{
    out.append(tag::list);
    appendSize(out, quint64(list.size()));
    for (const QVariant& item : list)
        append(out, item, depth + 1);
}

template <typename Map> void appendMap(QByteArray& out, const Map& map, int depth)
{
    out.append(tag::map);
    appendSize(out, quint64(map.size()));
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        appendText(out, it.key());
        append(out, it.value(), depth + 1);
    }
}

void append(QByteArray& out, const QVariant& value, int depth)
{
    if (depth > maxCodecDepth)
        throw CodecException(QStringLiteral("Channel value nested too deeply"));
    if (!value.isValid() || value.typeId() == QMetaType::Nullptr) {
        out.append(tag::null);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool: out.append(value.toBool() ? tag::trueValue : tag::falseValue); return;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        out.append(tag::int64);
        appendFixed(out, value.toLongLong());
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong v = value.toULongLong();
        if (v > qulonglong(std::numeric_limits<qint64>::max()))
            throw CodecException(QStringLiteral("Channel integer out of range"));
        out.append(tag::int64);
        appendFixed(out, qint64(v));
        return;
    }
    case QMetaType::Float:
    case QMetaType::Double:
        out.append(tag::float64);
        appendFixed(out, value.toDouble());
        return;
    case QMetaType::QString: appendText(out, value.toString()); return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        out.append(tag::bytes);
        appendSize(out, quint64(bytes.size()));
        out.append(bytes);
        return;
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: appendList(out, value.toList(), depth); return;
    case QMetaType::QVariantMap: appendMap(out, value.toMap(), depth); return;
    case QMetaType::QVariantHash: appendMap(out, value.toHash(), depth); return;
    default:
        throw CodecException(
            QStringLiteral("Channel values cannot hold the type %1").arg(QString::fromLatin1(value.metaType().name())));
    }
}

class Reader {
public:
    Reader(const QByteArray& bytes, qsizetype offset)
        : bytes_(bytes)
        , offset_(offset)
    {
    }

    qsizetype offset() const { return offset_; }

    QVariant value(int depth)
    {
        if (depth > maxCodecDepth)
            fail("nested too deeply");
        switch (byte()) {
        case tag::null: return QVariant();
        case tag::trueValue: return QVariant(true);
        case tag::falseValue: return QVariant(false);
        case tag::int64: return QVariant(qint64(fixed()));
        case tag::float64: return QVariant(std::bit_cast<double>(fixed()));
        case tag::text: return QVariant(text());
        case tag::bytes: {
            const qsizetype n = size();
            QByteArray out = bytes_.mid(offset_, n);
            offset_ += n;
            return QVariant(out);
        }
        case tag::list: {
            const qsizetype n = size();
            QVariantList list;
            list.reserve(n);
            for (qsizetype i = 0; i < n; ++i)
                list.append(value(depth + 1));
            return QVariant(list);
        }
        case tag::map: {
            const qsizetype n = size();
            QVariantMap map;
            for (qsizetype i = 0; i < n; ++i) {
                if (byte() != tag::text)
                    fail("map key is not a text");
                const QString key = text();
                if (map.contains(key))
                    fail("map key repeated");
                map.insert(key, value(depth + 1));
            }
            return QVariant(map);
        }
        default: fail("unknown tag");
        }
    }

private:
    [[noreturn]] void fail(const char* why) const
    {
        throw CodecException(QStringLiteral("Malformed channel value: %1").arg(QLatin1String(why)));
    }

    char byte()
    {
        if (offset_ >= bytes_.size())
            fail("truncated");
        return bytes_[offset_++];
    }

    quint64 fixed()
    {
        if (bytes_.size() - offset_ < 8)
            fail("truncated");
        quint64 bits = 0;
        for (int i = 0; i < 8; ++i)
            bits |= quint64(quint8(bytes_[offset_ + i])) << (8 * i);
        offset_ += 8;
        return bits;
    }

    // A length: never more than the bytes that are left, so nothing is reserved ahead of them.
    qsizetype size()
    {
        quint64 result = 0;
        for (int shift = 0;; shift += 7) {
            if (shift > 63)
                fail("length too long");
            const quint8 b = quint8(byte());
            result |= quint64(b & 0x7f) << shift;
            if (!(b & 0x80))
                break;
        }
        if (result > quint64(bytes_.size() - offset_))
            fail("length beyond the end");
        return qsizetype(result);
    }

    QString text()
    {
        const qsizetype n = size();
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString out = decoder(QByteArrayView(bytes_.constData() + offset_, n));
        if (decoder.hasError())
            fail("text is not UTF-8");
        offset_ += n;
        return out;
    }

    const QByteArray& bytes_;
    qsizetype offset_;
};

} // namespace

void appendValue(QByteArray& out, const QVariant& value)
{
    append(out, value, 0);
}

QVariant readValue(const QByteArray& bytes, qsizetype& offset)
{
    Reader reader(bytes, offset);
    QVariant value = reader.value(0);
    offset = reader.offset();
    return value;
}

QByteArray encodeValue(const QVariant& value)
{
    QByteArray out;
    appendValue(out, value);
    return out;
}

QVariant decodeValue(const QByteArray& bytes)
{
    qsizetype offset = 0;
    QVariant value = readValue(bytes, offset);
    if (offset != bytes.size())
        throw CodecException(QStringLiteral("Malformed channel value: trailing bytes"));
    return value;
}

} // namespace bervasto::channels
