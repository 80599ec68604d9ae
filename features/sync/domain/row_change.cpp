#include "features/sync/domain/row_change.h"

#include "features/sync/domain/change_set_text.h"

#include "bervasto/base/errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QVariant>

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
    for (const auto& element : array) {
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
            change.values.insert(it.key(), *value);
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
        // Equal whole and real numbers hash alike. Qt's own overloads by name: one of ours in this
        // namespace (a row type's) would hide them from a source it shares a unity batch with.
        case SqlValue::Type::integer: valueHash = ::qHash(double(value.integer())); break;
        case SqlValue::Type::real: valueHash = ::qHash(value.real()); break;
        case SqlValue::Type::text: valueHash = ::qHash(value.text()); break;
        case SqlValue::Type::blob: valueHash = ::qHash(value.blob()); break;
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
    ChangeSetWriter writer(*this, 0, changes.size());
    QByteArray text;
    text.reserve(writer.length());
    while (writer.write(text, writer.length())) { }
    return text;
}

QList<QByteArray> ChangeSet::toJsonParts(qsizetype maxBytes) const
{
    const QList<qsizetype> starts = ChangeSetWriter::plan(*this, maxBytes);
    QList<QByteArray> parts;
    for (qsizetype i = 0; i + 1 < starts.size(); ++i) {
        ChangeSetWriter writer(*this, starts[i], starts[i + 1]);
        QByteArray text;
        text.reserve(writer.length());
        while (writer.write(text, writer.length())) { }
        parts.append(std::move(text));
    }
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
