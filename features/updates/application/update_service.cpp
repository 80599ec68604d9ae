#include "features/updates/application/update_service.h"

#include <QCoro/QCoroSignal>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#ifndef BERVASTO_UPDATE_FEED_URL
#error "BERVASTO_UPDATE_FEED_URL must be defined by the build"
#endif

namespace bervasto {

namespace {

bool isHttpsUrl(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

QCoro::Task<std::optional<AppRelease>> fetch(
    QString feed, std::chrono::milliseconds deadline, qint64 maxBody, std::optional<QSslConfiguration> tls)
{
    // Checked on the text as written, before anything is sent.
    const QUrl url(feed, QUrl::StrictMode);
    if (!feed.startsWith(QLatin1String("https://")) || !isHttpsUrl(url))
        co_return std::nullopt;

    // The reply and the timer end with the manager, later: the coroutine resumes inside their
    // signals.
    auto* manager = new QNetworkAccessManager;
    const auto release = qScopeGuard([manager] { manager->deleteLater(); });
    QNetworkRequest request(url);
    // Redirects to a less safe scheme are not followed: an http hop ends the request.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (tls)
        request.setSslConfiguration(*tls);
    QNetworkReply* reply = manager->get(request);

    bool failed = false;
    const auto stop = [reply, &failed] {
        failed = true;
        reply->abort();
    };
    // The whole response, not the time between packets.
    auto* timer = new QTimer(manager);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, stop);
    timer->start(deadline);
    const auto checkSize = [reply, maxBody, stop] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (reply->bytesAvailable() > maxBody || (length.isValid() && length.toLongLong() > maxBody))
            stop();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, checkSize);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, checkSize);

    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    timer->stop();

    if (failed || reply->error() != QNetworkReply::NoError || !isHttpsUrl(reply->url())
        || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return std::nullopt;
    const QByteArray body = reply->readAll();
    if (body.size() > maxBody)
        co_return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        co_return std::nullopt;
    try {
        co_return AppRelease::fromJson(document.object());
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

} // namespace

QString UpdateService::feedAddress()
{
    return QStringLiteral(BERVASTO_UPDATE_FEED_URL);
}

UpdateService::UpdateService(
    QString feed, std::chrono::milliseconds deadline, qint64 maxBody, std::optional<QSslConfiguration> tls)
    : feed_(std::move(feed))
    , deadline_(deadline)
    , maxBody_(maxBody)
    , tls_(std::move(tls))
{
}

QCoro::Task<std::optional<AppRelease>> UpdateService::fetchLatest() const
{
    // Copies: the request may outlive the caller's service.
    return fetch(feed_, deadline_, maxBody_, tls_);
}

bool isOpenableDownload(const QString& address)
{
    return address.startsWith(QLatin1String("https://")) && isHttpsUrl(QUrl(address, QUrl::StrictMode));
}

} // namespace bervasto
