#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace bervasto {

// A device this one is paired with, and the secret both derived from the pairing code.
struct PairedDevice {
    QString deviceId;
    QString name; // its name when it was paired; may be empty
    QString secret; // standard padded Base64 of 32 bytes

    bool operator==(const PairedDevice&) const = default;

    QJsonObject toJson() const;
    // Nothing when the object is not a stored device ("deviceId" and "secret" text, "name" text,
    // null or absent).
    static std::optional<PairedDevice> fromJson(const QJsonObject& object);
};

} // namespace bervasto
