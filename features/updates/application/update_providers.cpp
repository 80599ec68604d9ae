#include "features/updates/application/update_providers.h"

#include "core/di/container.h"
#include "core/providers/core_providers.h"
#include "features/updates/application/update_service.h"

#include <QFile>
#include <QSslCertificate>

namespace bervasto {

namespace {

QCoro::Task<std::optional<AppRelease>> latestOf(std::shared_ptr<const UpdateService> service)
{
    try {
        co_return co_await service->fetchLatest();
    } catch (...) {
        co_return std::nullopt;
    }
}

// The build's feed. The program's own end-to-end runs point the check at a local feed with
// BERVASTO_UPDATE_FEED_URL (empty: no check at all) and add that feed's authority with
// BERVASTO_UPDATE_CA_FILE (PEM); the system's authorities stay, and every certificate is checked.
std::shared_ptr<const UpdateService> makeUpdateService()
{
    if (!qEnvironmentVariableIsSet("BERVASTO_UPDATE_FEED_URL"))
        return std::make_shared<const UpdateService>();
    std::optional<QSslConfiguration> tls;
    const QString caFile = qEnvironmentVariable("BERVASTO_UPDATE_CA_FILE");
    if (QFile file(caFile); !caFile.isEmpty() && file.open(QIODevice::ReadOnly)) {
        tls = QSslConfiguration::defaultConfiguration();
        tls->addCaCertificates(QSslCertificate::fromData(file.readAll(), QSsl::Pem));
    }
    return std::make_shared<const UpdateService>(qEnvironmentVariable("BERVASTO_UPDATE_FEED_URL"),
        UpdateService::kDeadline, UpdateService::kMaxBody, std::move(tls));
}

} // namespace

const di::Provider<std::shared_ptr<const UpdateService>> updateServiceProvider { "updateServiceProvider",
    [](di::Ref) { return makeUpdateService(); } };

const di::FutureProvider<std::optional<AppRelease>> latestReleaseProvider { "latestReleaseProvider",
    [](di::Ref ref) -> QCoro::Task<std::optional<AppRelease>> { return latestOf(ref.watch(updateServiceProvider)); } };

const di::FutureProvider<std::optional<AppRelease>> updateCheckProvider { "updateCheckProvider",
    [](di::Ref ref) -> QCoro::Task<std::optional<AppRelease>> {
        const std::optional<AppRelease> release = co_await ref.watchFuture(latestReleaseProvider);
        qint64 build = 0;
        try {
            build = co_await ref.watchFuture(appBuildProvider);
        } catch (const std::exception&) {
            // An unreadable build counts as 0.
        }
        if (release && release->build > build && release->windows)
            co_return release;
        co_return std::nullopt;
    } };

} // namespace bervasto
