#pragma once

#include "features/updates/domain/app_release.h"

#include <QCoro/QCoroTask>
#include <QSslConfiguration>
#include <QString>

#include <chrono>
#include <optional>

namespace bervasto {

// Reads the update feed: one GET of an https address, the whole response within the deadline, a
// body of at most `maxBody` bytes, status 200, one JSON object of the expected types. Every
// failure gives no release. Certificates are always checked, against the system's authorities
// unless `tls` names others.
class UpdateService {
public:
    static constexpr std::chrono::milliseconds kDeadline { 8000 };
    static constexpr qint64 kMaxBody = qint64(1024) * 1024;

    // The feed address of the build.
    static QString feedAddress();

    explicit UpdateService(QString feed = feedAddress(), std::chrono::milliseconds deadline = kDeadline,
        qint64 maxBody = kMaxBody, std::optional<QSslConfiguration> tls = std::nullopt);

    QCoro::Task<std::optional<AppRelease>> fetchLatest() const;

    const QString& feed() const { return feed_; }

private:
    QString feed_;
    std::chrono::milliseconds deadline_;
    qint64 maxBody_;
    std::optional<QSslConfiguration> tls_;
};

// Whether an announced download address may be opened: an https URL with a host.
bool isOpenableDownload(const QString& address);

} // namespace bervasto
