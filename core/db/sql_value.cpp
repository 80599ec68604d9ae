#include "core/db/sql_value.h"

#include "bervasto/base/errors.h"

#include <limits>

namespace bervasto {

SqlValue SqlValue::fromVariant(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool: return SqlValue(value.toBool());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return SqlValue(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        bool ok = false;
        const qint64 number = value.toLongLong(&ok);
        if (!ok || value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            throw InvalidArgumentException(QStringLiteral("A whole number out of range cannot be bound"));
        return SqlValue(number);
    }
    case QMetaType::Double:
    case QMetaType::Float: return SqlValue(value.toDouble());
    case QMetaType::QString: return SqlValue(value.toString());
    case QMetaType::QByteArray: return SqlValue(value.toByteArray());
    default:
        // Lists (a list of numbers is not a byte string), maps, dates and the rest have no SQL form.
        throw InvalidArgumentException(
            QStringLiteral("Values of type %1 cannot be bound").arg(QString::fromLatin1(value.typeName())));
    }
}

QVariant SqlValue::toVariant() const
{
    switch (type()) {
    case Type::null: return {};
    case Type::integer: return QVariant::fromValue(integer());
    case Type::real: return QVariant(real());
    case Type::text: return QVariant(text());
    case Type::blob: return QVariant(blob());
    }
    return {};
}

QString SqlValue::debugText() const
{
    switch (type()) {
    case Type::null: return QStringLiteral("NULL");
    case Type::integer: return QString::number(integer());
    case Type::real: return QString::number(real(), 'g', 17);
    case Type::text: return u'\'' + text() + u'\'';
    case Type::blob: return QStringLiteral("x'") + QString::fromLatin1(blob().toHex()) + u'\'';
    }
    return {};
}

} // namespace bervasto
