#pragma once

#include "features/sync/application/broadcast.h"
#include "features/sync/application/peer_link.h"
#include "features/sync/data/paired_devices_store.h"

#include <QString>

#include <memory>
#include <optional>

namespace bervasto {

// Pairing codes and the secret two devices derive from one.
class PairingService {
public:
    static constexpr int kIterations = 100000;

    explicit PairingService(int iterations = kIterations);

    // Six digits 0 to 9, uniform below 1,000,000, leading zeros kept.
    QString newPairingCode() const;
    // Base64 of PBKDF2-HMAC-SHA256 (32 bytes) of the code, salted with the two ids sorted and
    // joined by "|"; the order of the ids does not matter.
    QString deriveSharedSecret(const QString& code, const QString& deviceId, const QString& peerId) const;

    int iterations() const { return iterations_; }

private:
    int iterations_;
};

// The code this device has on offer for pairing. Wrong proofs against it are counted; the third
// withdraws it, so a peer cannot go on trying codes.
class PendingPairingCode {
public:
    static constexpr int kMaxBadProofs = 3;

    void offer(QString code);
    void clear();
    const std::optional<QString>& code() const { return code_; }
    // Counts only while `code` is still the one on offer.
    void recordBadProof(const QString& code);
    // Each code withdrawn after too many wrong proofs, so whoever shows it can say it is dead.
    Stream<QString> withdrawn() const { return withdrawn_.stream(); }

private:
    std::optional<QString> code_;
    int badProofs_ = 0;
    Broadcast<QString> withdrawn_;
};

// The secret for a handshake with a peer: the stored one of a paired device, else one derived
// from the code on offer (marked as such), else none.
class PeerSecretResolver : public std::enable_shared_from_this<PeerSecretResolver> {
public:
    PeerSecretResolver(QString deviceId, std::shared_ptr<PairedDevicesStore> paired,
        std::shared_ptr<const PairingService> pairing, std::shared_ptr<PendingPairingCode> pending);

    QCoro::Task<std::optional<PeerSecret>> resolve(QString peerId);
    // For the endpoint; holds this resolver alive.
    ResolveSecret callback();

private:
    QString deviceId_;
    std::shared_ptr<PairedDevicesStore> paired_;
    std::shared_ptr<const PairingService> pairing_;
    std::shared_ptr<PendingPairingCode> pending_;
};

} // namespace bervasto
