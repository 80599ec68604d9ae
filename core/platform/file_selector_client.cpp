#include "core/platform/file_selector_client.h"

#include "bervasto/protocol/channels.h"
#include "core/platform/app_messenger.h"

namespace bervasto::platform {

namespace file_selector = protocol::file_selector;

namespace {

QVariantList typesOf(const QList<FileTypeGroup>& groups)
{
    QVariantList list;
    for (const FileTypeGroup& group : groups)
        list.append(QVariantMap { { messageKey(file_selector::label), group.label },
            { messageKey(file_selector::extensions), group.extensions } });
    return list;
}

std::optional<QString> pathOf(const QVariant& answer)
{
    if (!answer.isValid())
        return std::nullopt;
    if (answer.typeId() != QMetaType::QString || answer.toString().isEmpty())
        throw channels::CodecException(QStringLiteral("The chosen file is not a path"));
    return answer.toString();
}

} // namespace

FileSelectorClient::FileSelectorClient()
    : FileSelectorClient(appMessenger())
{
}

FileSelectorClient::FileSelectorClient(channels::BinaryMessenger& messenger)
    : channel_(messenger, QString::fromLatin1(file_selector::channel))
{
}

QCoro::Task<std::optional<QString>> FileSelectorClient::openFile(OpenFileOptions options) const
{
    const QVariantMap args { { messageKey(file_selector::title), options.title },
        { messageKey(file_selector::initialDirectory), options.initialDirectory },
        { messageKey(file_selector::acceptedTypes), typesOf(options.acceptedTypes) } };
    co_return pathOf(co_await channel_.call(messageKey(file_selector::openFile), args));
}

QCoro::Task<std::optional<QString>> FileSelectorClient::getSavePath(SaveFileOptions options) const
{
    const QVariantMap args { { messageKey(file_selector::title), options.title },
        { messageKey(file_selector::initialDirectory), options.initialDirectory },
        { messageKey(file_selector::suggestedName), options.suggestedName },
        { messageKey(file_selector::acceptedTypes), typesOf(options.acceptedTypes) } };
    co_return pathOf(co_await channel_.call(messageKey(file_selector::getSavePath), args));
}

} // namespace bervasto::platform
