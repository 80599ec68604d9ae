#include "core/providers/hlc_seed.h"

#include "core/db/app_database.h"
#include "core/di/container.h"
#include "core/providers/core_providers.h"

namespace bervasto {

QCoro::Task<void> seedHlcFromDatabase(di::ProviderContainer& container, const AppDatabase& database)
{
    // Held from here (the caller's own turn) until the stamp is in: a write issued meanwhile waits.
    const std::shared_ptr<Hlc> hlc = container.read(hlcProvider);
    hlc->hold();
    std::optional<HlcTimestamp> newest;
    try {
        newest = co_await database.newestStamp();
    } catch (const std::exception&) {
        // Unreadable: its screens show the error; the writes go on from the wall clock.
    }
    hlc->release(newest);
}

} // namespace bervasto
