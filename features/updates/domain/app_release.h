#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace bervasto {

// One release the update feed announces.
struct AppRelease {
    QString version; // "" when the feed has none
    qint64 build = 0;
    std::optional<QString> notes;
    std::optional<QString> windows; // the Windows download address

    // From the feed's object: each key may be missing or null; a key of another JSON type fails
    // with InvalidArgumentException. "build" is truncated toward zero.
    static AppRelease fromJson(const QJsonObject& object);

    friend bool operator==(const AppRelease&, const AppRelease&) = default;
};

} // namespace bervasto
