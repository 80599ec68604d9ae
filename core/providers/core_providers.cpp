#include "core/providers/core_providers.h"

#include "bervasto/base/errors.h"
#include "core/di/container.h"
#include "core/security/key_store.h"
#include "core/util/clock.h"
#include "core/util/integers.h"

namespace bervasto {

PackageInfo splitProductVersion(QStringView productVersion)
{
    const qsizetype plus = productVersion.indexOf(u'+');
    if (plus < 0)
        return { productVersion.toString(), QString() };
    return { productVersion.left(plus).toString(), productVersion.mid(plus + 1).toString() };
}

qint64 buildNumberOf(QStringView buildNumber)
{
    try {
        return parseInt64(buildNumber);
    } catch (const FormatException&) {
        return 0;
    }
}

const di::Provider<std::shared_ptr<AppDatabase>> appDatabaseProvider { "appDatabaseProvider",
    [](di::Ref) -> std::shared_ptr<AppDatabase> {
        throw di::UnimplementedException(QStringLiteral("appDatabaseProvider must be overridden"));
    } };

const di::Provider<QString> deviceIdProvider { "deviceIdProvider", [](di::Ref) -> QString {
                                                  throw di::UnimplementedException(
                                                      QStringLiteral("deviceIdProvider must be overridden"));
                                              } };

const di::Provider<std::shared_ptr<const Clock>> clockProvider { "clockProvider",
    [](di::Ref) -> std::shared_ptr<const Clock> { return std::make_shared<SystemClock>(); } };

const di::Provider<std::optional<HlcTimestamp>> hlcSeedProvider { "hlcSeedProvider",
    [](di::Ref) -> std::optional<HlcTimestamp> { return std::nullopt; } };

const di::Provider<std::shared_ptr<Hlc>> hlcProvider { "hlcProvider", [](di::Ref ref) {
                                                          auto hlc = std::make_shared<Hlc>(
                                                              ref.watch(clockProvider), ref.watch(deviceIdProvider));
                                                          if (const auto seed = ref.watch(hlcSeedProvider))
                                                              hlc->receive(*seed);
                                                          return hlc;
                                                      } };

const di::Provider<std::shared_ptr<KeyStore>> keyStoreProvider { "keyStoreProvider",
    [](di::Ref) { return makeSecureKeyStore(); } };

const di::FutureProvider<PackageInfo> packageInfoProvider { "packageInfoProvider",
    [](di::Ref) -> QCoro::Task<PackageInfo> { co_return splitProductVersion(productVersion()); } };

const di::FutureProvider<qint64> appBuildProvider { "appBuildProvider", [](di::Ref ref) -> QCoro::Task<qint64> {
                                                       const PackageInfo info
                                                           = co_await ref.watchFuture(packageInfoProvider);
                                                       co_return buildNumberOf(info.buildNumber);
                                                   } };

} // namespace bervasto
