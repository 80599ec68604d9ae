#include "core/db/open_database.h"

#include "core/db/statement_gate.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace bervasto {

namespace {

const QString kMainMissingCipher = QStringLiteral(
    "Database encryption unavailable: SQLite3MultipleCiphers is not active. Check the build configuration that "
    "selects the SQLite library: it must build the SQLite3MultipleCiphers amalgamation, not link a plain SQLite.");
const QString kBackupMissingCipher = QStringLiteral("SQLite3MultipleCiphers is not active.");

} // namespace

QString databaseFilePath(const QString& documentsFolder)
{
    return documentsFolder + QStringLiteral("/bervasto.db");
}

QString documentsDatabasePath()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        throw DatabaseStateException(QStringLiteral("The Documents folder cannot be found"));
    return databaseFilePath(documents);
}

QCoro::Task<std::shared_ptr<AppDatabase>> openAppDatabase(QString key)
{
    co_return openAppDatabaseAt(documentsDatabasePath(), key);
}

namespace {

std::shared_ptr<DatabaseConnection> mainConnection(
    const QString& path, const QString& key, const QString& cipherQuery, ConversionReport conversionReport = {})
{
    ConnectionOptions options;
    options.path = QFileInfo(path).absoluteFilePath();
    options.key = key.toUtf8();
    options.missingCipherMessage = kMainMissingCipher;
    options.cipherQuery = cipherQuery;
    options.writeAheadLog = true;
    options.describeFailures = true;
    options.conversionReport = std::move(conversionReport);
    return std::make_shared<DatabaseConnection>(DatabaseConnection::Thread::worker, std::move(options));
}

} // namespace

std::shared_ptr<AppDatabase> openAppDatabaseAt(const QString& path, const QString& key, const QString& cipherQuery)
{
    return std::make_shared<AppDatabase>(mainConnection(path, key, cipherQuery));
}

StatementGate::StatementGate()
    : opened_(promise_.get_future().share())
{
}

StatementGate::~StatementGate()
{
    release();
}

void StatementGate::release()
{
    if (!released_.exchange(true))
        promise_.set_value();
}

std::shared_ptr<AppDatabase> openAppDatabaseBehind(const std::shared_ptr<StatementGate>& gate, const QString& path,
    const QString& key, ConversionReport conversionReport)
{
    std::shared_ptr<DatabaseConnection> connection
        = mainConnection(path, key, kCipherQuery, std::move(conversionReport));
    // The worker's first task, before any statement: it waits for the gate, opening nothing.
    connection->post([opened = gate->opened()] { opened.wait(); });
    // A database that ends opens its gate first: its worker runs what was issued and then ends,
    // rather than waiting for the gate for ever (a start-up that fails drops it unopened).
    return std::shared_ptr<AppDatabase>(new AppDatabase(std::move(connection)), [gate](AppDatabase* database) {
        gate->release();
        delete database;
    });
}

std::shared_ptr<DatabaseConnection> encryptedNativeDatabase(
    const QString& file, const QString& key, const QString& cipherQuery, DatabaseConnection::Thread thread)
{
    ConnectionOptions options;
    options.path = QFileInfo(file).absoluteFilePath();
    options.key = key.toUtf8();
    options.missingCipherMessage = kBackupMissingCipher;
    options.cipherQuery = cipherQuery;
    // A backup is one file: the rollback journal leaves nothing beside it once closed.
    options.writeAheadLog = false;
    return std::make_shared<DatabaseConnection>(thread, std::move(options));
}

} // namespace bervasto
