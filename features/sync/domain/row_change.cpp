#include "features/sync/domain/row_change.h"

#include "core/util/errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLocale>
#include <QVariant>

#include <array>
#include <cmath>

namespace bervasto {

namespace {

const QString kTable = QStringLiteral("table");
const QString kId = QStringLiteral("id");
const QString kHlc = QStringLiteral("hlc");
const QString kIsDeleted = QStringLiteral("isDeleted");
const QString kValues = QStringLiteral("values");
const QString kOrigin = QStringLiteral("originDeviceId");
const QString kChanges = QStringLiteral("changes");

[[noreturn]] void refuse(const QString& where, const QString& what)
{
    throw FormatException(QStringLiteral("Invalid change set: %1 %2").arg(where, what));
}

QString requiredString(const QJsonObject& json, const QString& key, const QString& where)
{
    const auto found = json.constFind(key);
    if (found == json.constEnd())
        refuse(where + u'.' + key, QStringLiteral("is missing"));
    if (!found->isString())
        refuse(where + u'.' + key, QStringLiteral("is not a string"));
    return found->toString();
}

// The bytes an array of whole numbers 0 to 255 lists; nothing for any other array.
std::optional<QByteArray> bytesOf(const QJsonArray& array)
{
    QByteArray bytes(array.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (const QJsonValue& element : array) {
        if (!element.isDouble())
            return std::nullopt;
        const double number = element.toDouble();
        if (!(number >= 0 && number <= 255) || number != std::floor(number))
            return std::nullopt;
        *out++ = char(quint8(number));
    }
    return bytes;
}

// A member of "values" as a column value; nothing when it can be none.
std::optional<SqlValue> columnValueOf(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::Null: return SqlValue();
    case QJsonValue::Bool: return SqlValue(value.toBool());
    case QJsonValue::String: return SqlValue(value.toString());
    case QJsonValue::Double: {
        // The reader keeps whole numbers that fit 64 bits as integers.
        const QVariant number = value.toVariant();
        if (number.typeId() == QMetaType::LongLong)
            return SqlValue(number.toLongLong());
        return SqlValue(number.toDouble());
    }
    case QJsonValue::Array: {
        std::optional<QByteArray> bytes = bytesOf(value.toArray());
        if (!bytes)
            return std::nullopt;
        return SqlValue(std::move(*bytes));
    }
    default: return std::nullopt;
    }
}

QJsonValue jsonOf(const SqlValue& value)
{
    switch (value.type()) {
    case SqlValue::Type::null: return QJsonValue::Null;
    case SqlValue::Type::integer: return QJsonValue(value.integer());
    case SqlValue::Type::real: return std::isfinite(value.real()) ? QJsonValue(value.real()) : QJsonValue::Null;
    case SqlValue::Type::text: return QJsonValue(value.text());
    case SqlValue::Type::blob: {
        QJsonArray array;
        for (char byte : value.blob())
            array.append(int(quint8(byte)));
        return array;
    }
    }
    return QJsonValue::Null;
}

bool sameValue(const SqlValue& a, const SqlValue& b)
{
    using T = SqlValue::Type;
    if (a.type() == T::integer && b.type() == T::real)
        return double(a.integer()) == b.real();
    if (a.type() == T::real && b.type() == T::integer)
        return a.real() == double(b.integer());
    return a == b;
}

// --- The text writer ---

class JsonWriter {
public:
    explicit JsonWriter(qsizetype estimate) { out_.reserve(estimate); }

    void raw(const char* text) { out_.append(text); }
    void raw(char c) { out_.append(c); }

    void string(const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        out_.append('"');
        qsizetype plainFrom = 0;
        for (qsizetype i = 0; i < utf8.size(); ++i) {
            const auto c = quint8(utf8[i]);
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            out_.append(utf8.constData() + plainFrom, i - plainFrom);
            plainFrom = i + 1;
            switch (c) {
            case '"': out_.append("\\\""); break;
            case '\\': out_.append("\\\\"); break;
            case '\n': out_.append("\\n"); break;
            case '\r': out_.append("\\r"); break;
            case '\t': out_.append("\\t"); break;
            case '\b': out_.append("\\b"); break;
            case '\f': out_.append("\\f"); break;
            default: {
                static constexpr char hex[] = "0123456789abcdef";
                const char escaped[] = { '\\', 'u', '0', '0', hex[c >> 4], hex[c & 15] };
                out_.append(escaped, sizeof escaped);
            }
            }
        }
        out_.append(utf8.constData() + plainFrom, utf8.size() - plainFrom);
        out_.append('"');
    }

    void value(const SqlValue& value)
    {
        switch (value.type()) {
        case SqlValue::Type::null: out_.append("null"); break;
        case SqlValue::Type::integer: out_.append(QByteArray::number(value.integer())); break;
        case SqlValue::Type::real: real(value.real()); break;
        case SqlValue::Type::text: string(value.text()); break;
        case SqlValue::Type::blob: bytes(value.blob()); break;
        }
    }

    QByteArray take() { return std::move(out_); }

private:
    void real(double number)
    {
        // JSON has no form for infinities or NaN (and SQLite stores NaN as NULL).
        if (!std::isfinite(number)) {
            out_.append("null");
            return;
        }
        QByteArray text = QByteArray::number(number, 'g', QLocale::FloatingPointShortest);
        // Keep it a real number for readers that tell 12.0 from 12.
        if (!text.contains('.') && !text.contains('e'))
            text.append(".0");
        out_.append(text);
    }

    void bytes(const QByteArray& data)
    {
        static const auto numbers = [] {
            std::array<std::array<char, 4>, 256> table {}; // digits, then the length in the last
            for (int i = 0; i < 256; ++i) {
                const QByteArray digits = QByteArray::number(i);
                for (qsizetype d = 0; d < digits.size(); ++d)
                    table[size_t(i)][size_t(d)] = digits[d];
                table[size_t(i)][3] = char(digits.size());
            }
            return table;
        }();
        const qsizetype start = out_.size();
        // At most "255," per byte, and the brackets.
        out_.resize(start + data.size() * 4 + 2);
        char* p = out_.data() + start;
        *p++ = '[';
        for (qsizetype i = 0; i < data.size(); ++i) {
            const auto& entry = numbers[quint8(data[i])];
            if (i)
                *p++ = ',';
            for (int d = 0; d < entry[3]; ++d)
                *p++ = entry[size_t(d)];
        }
        *p++ = ']';
        out_.resize(p - out_.constData());
    }

    QByteArray out_;
};

qsizetype estimateOf(const RowChange& change)
{
    qsizetype size = 128 + change.table.size() + change.id.size() + change.hlc.size();
    for (auto it = change.values.cbegin(); it != change.values.cend(); ++it) {
        size += it.key().size() + 8;
        const SqlValue& value = it.value();
        if (value.type() == SqlValue::Type::text)
            size += value.text().size() * 3;
        else if (value.type() == SqlValue::Type::blob)
            size += value.blob().size() * 4;
        else
            size += 24;
    }
    return size;
}

void writeChange(JsonWriter& writer, const RowChange& change)
{
    writer.raw("{\"table\":");
    writer.string(change.table);
    writer.raw(",\"id\":");
    writer.string(change.id);
    writer.raw(",\"hlc\":");
    writer.string(change.hlc);
    writer.raw(change.isDeleted ? ",\"isDeleted\":true,\"values\":{" : ",\"isDeleted\":false,\"values\":{");
    bool first = true;
    for (auto it = change.values.cbegin(); it != change.values.cend(); ++it) {
        if (!first)
            writer.raw(',');
        first = false;
        writer.string(it.key());
        writer.raw(':');
        writer.value(it.value());
    }
    writer.raw("}}");
}

} // namespace

// --- RowChange ---

RowChange RowChange::fromRow(const QString& table, SqlRow row)
{
    RowChange change;
    change.table = table;
    const SqlValue id = row.value(kId);
    const SqlValue stamp = row.value(QStringLiteral("updated_at"));
    if (id.type() != SqlValue::Type::text)
        throw FormatException(QStringLiteral("A row of %1 has no text id").arg(table));
    if (stamp.type() != SqlValue::Type::text)
        throw FormatException(QStringLiteral("A row of %1 has no text stamp").arg(table));
    change.id = id.text();
    change.hlc = stamp.text();
    const SqlValue deleted = row.value(QStringLiteral("is_deleted"));
    change.isDeleted = deleted.type() == SqlValue::Type::integer && deleted.integer() != 0;
    change.values = std::move(row);
    return change;
}

QJsonObject RowChange::toJson() const
{
    QJsonObject columns;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        columns.insert(it.key(), jsonOf(it.value()));
    return QJsonObject {
        { kTable, table },
        { kId, id },
        { kHlc, hlc },
        { kIsDeleted, isDeleted },
        { kValues, columns },
    };
}

RowChange RowChange::fromJson(const QJsonObject& json)
{
    static const QString where = QStringLiteral("change");
    RowChange change;
    change.table = requiredString(json, kTable, where);
    change.id = requiredString(json, kId, where);
    change.hlc = requiredString(json, kHlc, where);
    const auto deleted = json.constFind(kIsDeleted);
    if (deleted != json.constEnd() && !deleted->isNull()) {
        if (!deleted->isBool())
            refuse(where + u'.' + kIsDeleted, QStringLiteral("is not a boolean"));
        change.isDeleted = deleted->toBool();
    }
    const auto values = json.constFind(kValues);
    if (values == json.constEnd())
        refuse(where + u'.' + kValues, QStringLiteral("is missing"));
    if (!values->isObject())
        refuse(where + u'.' + kValues, QStringLiteral("is not an object"));
    const QJsonObject columns = values->toObject();
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it) {
        std::optional<SqlValue> value = columnValueOf(it.value());
        if (value)
            change.values.insert(it.key(), std::move(*value));
        else
            change.unusable.append(it.key());
    }
    return change;
}

bool operator==(const RowChange& a, const RowChange& b)
{
    if (a.table != b.table || a.id != b.id || a.hlc != b.hlc || a.isDeleted != b.isDeleted || a.unusable != b.unusable
        || a.values.size() != b.values.size())
        return false;
    for (auto x = a.values.cbegin(), y = b.values.cbegin(); x != a.values.cend(); ++x, ++y) {
        if (x.key() != y.key() || !sameValue(x.value(), y.value()))
            return false;
    }
    return true;
}

size_t RowChange::hash(size_t seed) const
{
    size_t hash = qHashMulti(seed, table, id, hlc, isDeleted, unusable);
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const SqlValue& value = it.value();
        size_t valueHash = 0;
        switch (value.type()) {
        case SqlValue::Type::null: break;
        // Equal whole and real numbers hash alike.
        case SqlValue::Type::integer: valueHash = qHash(double(value.integer())); break;
        case SqlValue::Type::real: valueHash = qHash(value.real()); break;
        case SqlValue::Type::text: valueHash = qHash(value.text()); break;
        case SqlValue::Type::blob: valueHash = qHash(value.blob()); break;
        }
        hash = qHashMulti(hash, it.key(), valueHash);
    }
    return hash;
}

// --- ChangeSet ---

QJsonObject ChangeSet::toJson() const
{
    QJsonArray rows;
    for (const RowChange& change : changes)
        rows.append(change.toJson());
    return QJsonObject { { kOrigin, originDeviceId }, { kChanges, rows } };
}

ChangeSet ChangeSet::fromJson(const QJsonObject& json)
{
    static const QString where = QStringLiteral("set");
    ChangeSet set;
    set.originDeviceId = requiredString(json, kOrigin, where);
    const auto rows = json.constFind(kChanges);
    if (rows == json.constEnd())
        refuse(where + u'.' + kChanges, QStringLiteral("is missing"));
    if (!rows->isArray())
        refuse(where + u'.' + kChanges, QStringLiteral("is not an array"));
    const QJsonArray array = rows->toArray();
    set.changes.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue element = array.at(i);
        if (!element.isObject())
            refuse(QStringLiteral("%1.%2[%3]").arg(where, kChanges).arg(i), QStringLiteral("is not an object"));
        set.changes.append(RowChange::fromJson(element.toObject()));
    }
    return set;
}

QByteArray ChangeSet::toJsonBytes() const
{
    qsizetype estimate = 64 + originDeviceId.size() * 3;
    for (const RowChange& change : changes)
        estimate += estimateOf(change);
    JsonWriter writer(estimate);
    writer.raw("{\"originDeviceId\":");
    writer.string(originDeviceId);
    writer.raw(",\"changes\":[");
    for (qsizetype i = 0; i < changes.size(); ++i) {
        if (i)
            writer.raw(',');
        writeChange(writer, changes[i]);
    }
    writer.raw("]}");
    return writer.take();
}

QList<QByteArray> ChangeSet::toJsonParts(qsizetype maxBytes) const
{
    QList<QByteArray> parts;
    JsonWriter head(64 + originDeviceId.size() * 3);
    head.raw("{\"originDeviceId\":");
    head.string(originDeviceId);
    head.raw(",\"changes\":[");
    const QByteArray prefix = head.take();
    const QByteArray suffix("]}");
    QByteArray current = prefix;
    bool empty = true;
    for (const RowChange& change : changes) {
        JsonWriter one(estimateOf(change));
        writeChange(one, change);
        const QByteArray text = one.take();
        if (!empty && current.size() + 1 + text.size() + suffix.size() > maxBytes) {
            current.append(suffix);
            parts.append(std::move(current));
            current = prefix;
            empty = true;
        }
        if (!empty)
            current.append(',');
        current.append(text);
        empty = false;
    }
    current.append(suffix);
    parts.append(std::move(current));
    return parts;
}

ChangeSet ChangeSet::fromJsonBytes(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        throw FormatException(QStringLiteral("Invalid change set: not JSON (%1)").arg(error.errorString()));
    if (!document.isObject())
        throw FormatException(QStringLiteral("Invalid change set: not a JSON object"));
    return fromJson(document.object());
}

} // namespace bervasto
