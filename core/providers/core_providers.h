#pragma once

// The core providers: the shared services every other part of the program reaches through the
// provider container. Start-up overrides appDatabaseProvider and deviceIdProvider (and may seed the
// clock with hlcSeedProvider) before the first read.

#include "core/di/provider.h"
#include "core/sync/hlc.h"

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

namespace bervasto {

class AppDatabase;
class Clock;
class KeyStore;

// The program's version information.
struct PackageInfo {
    QString version; // "1.0.0"
    QString buildNumber; // "1"

    friend bool operator==(const PackageInfo&, const PackageInfo&) = default;
};

// Splits a product version text at its first "+": the part before is the version, the part after
// the build number; a missing part is the empty text.
PackageInfo splitProductVersion(QStringView productVersion);
// A build number text as an integer; a text that is not a whole number (the empty text included)
// gives 0.
qint64 buildNumberOf(QStringView buildNumber);
// The product version this program was built as: the build system's version, "+", its build
// number. It stands where a version resource would on other platforms.
QString productVersion();

// keyStoreProvider's own build: the key store over the platform's secure store.
std::shared_ptr<KeyStore> makeSecureKeyStore();

// The opened database. Must be overridden: its own build fails with UnimplementedException.
extern const di::Provider<std::shared_ptr<AppDatabase>> appDatabaseProvider;
// This installation's id. Must be overridden: its own build fails with UnimplementedException.
extern const di::Provider<QString> deviceIdProvider;
// The one source of "now": a SystemClock.
extern const di::Provider<std::shared_ptr<const Clock>> clockProvider;
// The newest stamp this device already holds, if start-up knows it: the shared Hlc starts above it,
// so a restarted device whose wall clock runs behind never stamps below its own rows. None by
// default.
extern const di::Provider<std::optional<HlcTimestamp>> hlcSeedProvider;
// The one Hlc of the run, of clockProvider and deviceIdProvider; every repository stamps from it.
extern const di::Provider<std::shared_ptr<Hlc>> hlcProvider;
// The shared key store (makeSecureKeyStore()).
extern const di::Provider<std::shared_ptr<KeyStore>> keyStoreProvider;
// The version information, read once per run.
extern const di::FutureProvider<PackageInfo> packageInfoProvider;
// The build number of packageInfoProvider as an integer (0 when it is not one).
extern const di::FutureProvider<qint64> appBuildProvider;

} // namespace bervasto
