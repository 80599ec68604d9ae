#include "core/db/database_key.h"

#include "bervasto/base/errors.h"

#include <QByteArray>
#include <QFileInfo>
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

QCoro::Task<QString> getOrCreateDatabaseKey(KeyStore& store, QString databaseFile)
{
    const std::optional<QString> stored = co_await store.read(kDatabaseKeyName);
    if (stored && !stored->isEmpty())
        co_return *stored;
    const QFileInfo file(databaseFile);
    if (!databaseFile.isEmpty() && file.exists() && file.size() > 0) {
        throw MissingDatabaseKeyException(
            QStringLiteral("the database key \"%1\" is %2 in the keyring, but the database %3 "
                           "exists: a new key could never open it")
                .arg(kDatabaseKeyName, stored ? QStringLiteral("empty") : QStringLiteral("missing"),
                    file.absoluteFilePath()));
    }
    QString key = newDatabaseKey();
    co_await store.write(kDatabaseKeyName, key);
    co_return key;
}

} // namespace bervasto
