#pragma once

#include <QCoro/QCoroTask>

namespace bervasto {

class AppDatabase;
namespace di {
class ProviderContainer;
}

// Seeds the shared Hlc from the newest stamp the database holds, so a device whose wall clock runs
// behind (or was set back) never stamps below its own rows. Run once at start-up, before the first
// read of hlcProvider. A database that cannot be read yet seeds nothing: its screens will show the
// error, start-up goes on.
QCoro::Task<void> seedHlcFromDatabase(di::ProviderContainer& container, const AppDatabase& database);

} // namespace bervasto
