#include "core/platform/file_selector_client.h"

#include "bervasto/plugins/protocol.h"
#include "core/platform/app_messenger.h"

namespace bervasto::platform {

namespace proto = plugins::protocol::file_selector;

namespace {

QString key(const char* name)
{
    return QString::fromLatin1(name);
}

QVariantList typesOf(const QList<FileTypeGroup>& groups)
{
    QVariantList list;
    for (const FileTypeGroup& group : groups)
        list.append(QVariantMap { { key(proto::label), group.label }, { key(proto::extensions), group.extensions } });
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
    : channel_(messenger, QString::fromLatin1(proto::channel))
{
}

QCoro::Task<std::optional<QString>> FileSelectorClient::openFile(OpenFileOptions options) const
{
    const QVariantMap args { { key(proto::title), options.title },
        { key(proto::initialDirectory), options.initialDirectory },
        { key(proto::acceptedTypes), typesOf(options.acceptedTypes) } };
    co_return pathOf(co_await channel_.call(key(proto::openFile), args));
}

QCoro::Task<std::optional<QString>> FileSelectorClient::getSavePath(SaveFileOptions options) const
{
    const QVariantMap args { { key(proto::title), options.title },
        { key(proto::initialDirectory), options.initialDirectory },
        { key(proto::suggestedName), options.suggestedName },
        { key(proto::acceptedTypes), typesOf(options.acceptedTypes) } };
    co_return pathOf(co_await channel_.call(key(proto::getSavePath), args));
}

} // namespace bervasto::platform
