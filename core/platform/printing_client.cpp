#include "core/platform/printing_client.h"

#include "bervasto/protocol/channels.h"
#include "core/platform/app_messenger.h"

namespace bervasto::platform {

namespace printing = protocol::printing;

PrintingClient::PrintingClient()
    : PrintingClient(appMessenger())
{
}

PrintingClient::PrintingClient(channels::BinaryMessenger& messenger)
    : channel_(messenger, QString::fromLatin1(printing::channel))
{
}

QCoro::Task<bool> PrintingClient::print(print::PageDocument document) const
{
    const QVariantMap args { { QString::fromLatin1(printing::document), print::toVariant(document) } };
    const QVariant answer = co_await channel_.call(QString::fromLatin1(printing::printDocument), args);
    if (answer == QString::fromLatin1(printing::printed))
        co_return true;
    if (answer == QString::fromLatin1(printing::cancelled))
        co_return false;
    throw channels::CodecException(QStringLiteral("The print dialog gave an unknown answer"));
}

} // namespace bervasto::platform
