#pragma once

// Whether this device synchronises with the others on the network: "sync_enabled" in the secure
// store, "true" or anything else (absent included) for off.

#include "core/di/container.h"

#include <QString>

namespace bervasto {

inline const QString kSyncEnabledKey = QStringLiteral("sync_enabled");

class SyncEnabledController : public di::AsyncNotifier<bool> {
public:
    QCoro::Task<bool> build(di::Ref ref) override;
    // Takes the new value at once, then stores it; a failure of the store reaches the caller.
    QCoro::Task<void> set(bool on);
    static auto operations() { return std::tuple { di::op("set", &SyncEnabledController::set) }; }
};

// No value while it loads or when the read failed.
extern const di::AsyncNotifierProvider<SyncEnabledController> syncEnabledProvider;

} // namespace bervasto
