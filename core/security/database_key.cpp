#include "core/security/database_key.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <array>

namespace bervasto {

QString newDatabaseKey()
{
    std::array<quint32, 8> words {};
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), qsizetype(sizeof(words)));
    return QString::fromLatin1(bytes.toBase64());
}

QCoro::Task<QString> getOrCreateDatabaseKey(KeyStore& store)
{
    const std::optional<QString> stored = co_await store.read(kDatabaseKeyName);
    if (stored && !stored->isEmpty())
        co_return *stored;
    QString key = newDatabaseKey();
    co_await store.write(kDatabaseKeyName, key);
    co_return key;
}

} // namespace bervasto
