#pragma once

// Records for Qt Quick tests: a fresh encrypted database in a temporary folder and a provider
// container over it, wired as start-up wires them.

#include "core/db/app_database.h"
#include "core/db/open_database.h"
#include "core/di/container.h"
#include "core/providers/core_providers.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace bervasto::test {

// Three round trips to the database, each issued when the one before has come back. The jobs run
// in issue order, so by the end every job issued before the call has delivered its result, and so
// has what such a write set off next (the re-run of a watched list, a job issued in its reply).
inline QCoro::Task<void> settleDatabase(std::shared_ptr<AppDatabase> database)
{
    for (int i = 0; i < 3; ++i)
        co_await database->directStatement(QStringLiteral("SELECT 1;"));
}

struct QuickRecords {
    explicit QuickRecords(const QString& name)
    {
        database = openAppDatabaseAt(dir.filePath(name + QStringLiteral(".db")), QStringLiteral("k-") + name);
        container.overrideWithValue(appDatabaseProvider, database);
        container.overrideWithValue(deviceIdProvider, QStringLiteral("device-") + name);
    }

    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> database;
    di::ProviderContainer container;
};

} // namespace bervasto::test
