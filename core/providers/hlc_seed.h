#pragma once

#include <QCoro/QCoroTask>

namespace bervasto {

class AppDatabase;
namespace di {
class ProviderContainer;
}

// Seeds the shared Hlc from the newest stamp the database holds, so a device whose wall clock runs
// behind (or was set back) never stamps below its own rows. Run once at start-up, once
// deviceIdProvider is set. The scan runs on the database's thread after the queries already issued
// (the first screens do not wait for it); until it has arrived, local writes wait (Hlc::ready). A
// database that cannot be read seeds nothing and lets the writes go: its screens show the error.
QCoro::Task<void> seedHlcFromDatabase(di::ProviderContainer& container, const AppDatabase& database);

} // namespace bervasto
