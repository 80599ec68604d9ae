#pragma once

#include <QCoro/QCoroTask>

namespace bervasto {

class AppDatabase;
namespace di {
class ProviderContainer;
}

// Seeds the shared Hlc from the newest stamp the database holds, so a device whose wall clock runs
// behind (or was set back) never stamps below its own rows. Run once at start-up, once
// deviceIdProvider is set; it raises the shared Hlc when the stamp arrives, so the first screens
// need not wait for the database. A database that cannot be read seeds nothing: its screens will
// show the error, start-up goes on.
QCoro::Task<void> seedHlcFromDatabase(di::ProviderContainer& container, const AppDatabase& database);

} // namespace bervasto
