#include "core/platform/secure_key_store.h"

#include "bervasto/protocol/channels.h"
#include "core/platform/app_messenger.h"

namespace bervasto {

namespace secure_storage = protocol::secure_storage;

SecureKeyStore::SecureKeyStore()
    : SecureKeyStore(platform::appMessenger())
{
}

SecureKeyStore::SecureKeyStore(channels::BinaryMessenger& messenger)
    : channel_(messenger, QString::fromLatin1(secure_storage::channel))
{
}

QCoro::Task<QVariant> SecureKeyStore::call(const char* method, QString key, QVariantMap arguments)
{
    arguments.insert(QString::fromLatin1(secure_storage::key), key);
    const QString action
        = QStringLiteral("The secure store could not %1 \"%2\"")
              .arg(QLatin1String(method) == QLatin1String(secure_storage::read)       ? QStringLiteral("read")
                      : QLatin1String(method) == QLatin1String(secure_storage::write) ? QStringLiteral("write")
                                                                                      : QStringLiteral("delete"),
                  key);
    try {
        co_return co_await channel_.call(QString::fromLatin1(method), arguments);
    } catch (const channels::PlatformException& e) {
        throw SecureStoreException(QStringLiteral("%1: %2").arg(action, e.message()), e.code());
    } catch (const channels::MissingPluginException&) {
        throw SecureStoreException(
            QStringLiteral("%1: no secure store is available").arg(action), QStringLiteral("missing"));
    } catch (const channels::CodecException& e) {
        throw SecureStoreException(
            QStringLiteral("%1: %2").arg(action, e.message()), QString::fromLatin1(secure_storage::failed));
    }
}

QCoro::Task<std::optional<QString>> SecureKeyStore::read(QString key)
{
    const QVariant answer = co_await call(secure_storage::read, key, {});
    if (!answer.isValid())
        co_return std::nullopt;
    if (answer.typeId() != QMetaType::QString)
        throw SecureStoreException(
            QStringLiteral("The secure store could not read \"%1\": the answer is not a text").arg(key),
            QString::fromLatin1(secure_storage::failed));
    co_return answer.toString();
}

QCoro::Task<void> SecureKeyStore::write(QString key, QString value)
{
    // Built before the co_await (g++ 12: docs/coroutines.md).
    QVariantMap arguments;
    arguments.insert(QString::fromLatin1(secure_storage::value), value);
    co_await call(secure_storage::write, key, arguments);
}

QCoro::Task<void> SecureKeyStore::remove(QString key)
{
    co_await call(secure_storage::remove, key, {});
}

} // namespace bervasto
