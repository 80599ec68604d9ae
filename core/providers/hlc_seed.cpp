#include "core/providers/hlc_seed.h"

#include "core/db/app_database.h"
#include "core/di/container.h"
#include "core/providers/core_providers.h"

namespace bervasto {

QCoro::Task<void> seedHlcFromDatabase(di::ProviderContainer& container, const AppDatabase& database)
{
    std::optional<HlcTimestamp> newest;
    try {
        newest = co_await database.newestStamp();
    } catch (const std::exception&) {
        co_return;
    }
    if (newest)
        container.read(hlcProvider)->receive(*newest);
}

} // namespace bervasto
