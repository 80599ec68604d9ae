#include "features/sync/domain/paired_device.h"

namespace bervasto {

QJsonObject PairedDevice::toJson() const
{
    return QJsonObject {
        { QStringLiteral("deviceId"), deviceId },
        { QStringLiteral("name"), name },
        { QStringLiteral("secret"), secret },
    };
}

std::optional<PairedDevice> PairedDevice::fromJson(const QJsonObject& object)
{
    const QJsonValue id = object.value(QStringLiteral("deviceId"));
    const QJsonValue secret = object.value(QStringLiteral("secret"));
    const QJsonValue name = object.value(QStringLiteral("name"));
    if (!id.isString() || !secret.isString())
        return std::nullopt;
    if (!name.isString() && !name.isNull() && !name.isUndefined())
        return std::nullopt;
    return PairedDevice { id.toString(), name.toString(), secret.toString() };
}

} // namespace bervasto
