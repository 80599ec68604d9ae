#pragma once

// Records for Qt Quick tests: a fresh encrypted database in a temporary folder and a provider
// container over it, wired as start-up wires them.

#include "core/db/app_database.h"
#include "core/db/open_database.h"
#include "core/di/container.h"
#include "core/providers/core_providers.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace bervasto::test {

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
