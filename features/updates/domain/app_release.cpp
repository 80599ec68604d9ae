#include "features/updates/domain/app_release.h"

#include "bervasto/base/errors.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace bervasto {

namespace {

// The key's text, none when missing or null; fails on any other type.
std::optional<QString> text(const QJsonObject& object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw InvalidArgumentException(QStringLiteral("update feed: \"%1\" is not a string").arg(key));
    return value.toString();
}

qint64 buildOf(const QJsonObject& object)
{
    const QJsonValue value = object.value(QLatin1String("build"));
    if (value.isUndefined() || value.isNull())
        return 0;
    if (!value.isDouble())
        throw InvalidArgumentException(QStringLiteral("update feed: \"build\" is not a number"));
    const double number = std::trunc(value.toDouble());
    // Far outside any build number: no release rather than an undefined conversion.
    if (!std::isfinite(number) || std::fabs(number) >= 9.0e18)
        throw InvalidArgumentException(QStringLiteral("update feed: \"build\" is out of range"));
    return static_cast<qint64>(number);
}

} // namespace

AppRelease AppRelease::fromJson(const QJsonObject& object)
{
    AppRelease release;
    release.version = text(object, QLatin1String("version")).value_or(QString());
    release.build = buildOf(object);
    release.notes = text(object, QLatin1String("notes"));
    text(object, QLatin1String("android")); // checked, not kept
    release.windows = text(object, QLatin1String("windows"));
    return release;
}

} // namespace bervasto
