#include "core/platform/accent_color_client.h"

#include "bervasto/protocol/channels.h"
#include "core/platform/app_messenger.h"

namespace bervasto::platform {

namespace accent_color = protocol::accent_color;

AccentColorClient::AccentColorClient()
    : AccentColorClient(appMessenger())
{
}

AccentColorClient::AccentColorClient(channels::BinaryMessenger& messenger)
    : channel_(messenger, QString::fromLatin1(accent_color::channel))
{
}

QCoro::Task<std::optional<QColor>> AccentColorClient::accentColor() const
{
    const QVariant answer = co_await channel_.call(QString::fromLatin1(accent_color::getAccentColor));
    if (!answer.isValid())
        co_return std::nullopt;
    if (answer.typeId() != QMetaType::LongLong || answer.toLongLong() < 0 || answer.toLongLong() > 0xffffffffLL)
        throw channels::CodecException(QStringLiteral("The accent colour is not an ARGB number"));
    co_return QColor::fromRgba(QRgb(answer.toLongLong()));
}

} // namespace bervasto::platform
