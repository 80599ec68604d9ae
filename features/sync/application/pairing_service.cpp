#include "features/sync/application/pairing_service.h"

#include "core/security/app_lock.h"

#include <QCoro/QCoroFuture>
#include <QRandomGenerator>
#include <QtConcurrent/QtConcurrentRun>

namespace bervasto {

PairingService::PairingService(int iterations)
    : iterations_(iterations)
{
}

QString PairingService::newPairingCode() const
{
    const quint32 number = QRandomGenerator::system()->bounded(1000000U);
    return QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
}

QString PairingService::deriveSharedSecret(const QString& code, const QString& deviceId, const QString& peerId) const
{
    const QString& low = deviceId < peerId ? deviceId : peerId;
    const QString& high = deviceId < peerId ? peerId : deviceId;
    const QByteArray salt = (low + u'|' + high).toUtf8();
    return QString::fromLatin1(AppLock::pbkdf2(code, salt, iterations_).toBase64());
}

void PendingPairingCode::offer(QString code)
{
    code_ = std::move(code);
    badProofs_ = 0;
}

void PendingPairingCode::clear()
{
    code_.reset();
    badProofs_ = 0;
}

void PendingPairingCode::recordBadProof(const QString& code)
{
    if (code_ != code)
        return;
    if (++badProofs_ >= kMaxBadProofs) {
        clear();
        withdrawn_.publish(code);
    }
}

PeerSecretResolver::PeerSecretResolver(QString deviceId, std::shared_ptr<PairedDevicesStore> paired,
    std::shared_ptr<const PairingService> pairing, std::shared_ptr<PendingPairingCode> pending)
    : deviceId_(std::move(deviceId))
    , paired_(std::move(paired))
    , pairing_(std::move(pairing))
    , pending_(std::move(pending))
{
}

QCoro::Task<std::optional<PeerSecret>> PeerSecretResolver::resolve(QString peerId)
{
    // Never a secret for ourselves: a peer repeating our own messages must not pass.
    if (peerId.isEmpty() || peerId == deviceId_)
        co_return std::nullopt;
    if (std::optional<QString> stored = co_await paired_->secretFor(peerId))
        co_return PeerSecret { *stored, false, {} };
    if (!pending_->code())
        co_return std::nullopt;
    const QString code = *pending_->code();
    // The derivation takes a moment: it runs on a worker so the window stays responsive.
    QFuture<QString> derivation = QtConcurrent::run(
        [pairing = pairing_, code, own = deviceId_, peerId] { return pairing->deriveSharedSecret(code, own, peerId); });
    const QString secret = co_await derivation;
    std::weak_ptr<PendingPairingCode> pending = pending_;
    co_return PeerSecret { secret, true, [pending, code] {
                              if (auto held = pending.lock())
                                  held->recordBadProof(code);
                          } };
}

ResolveSecret PeerSecretResolver::callback()
{
    return [self = shared_from_this()](QString peerId) { return self->resolve(std::move(peerId)); };
}

} // namespace bervasto
