#pragma once

#include "core/di/container.h"

#include <QString>

namespace bervasto {

// Whether synchronisation is on ("sync_enabled" is "true"; anything else, or nothing, is off).
class SyncEnabledController : public bervasto::di::AsyncNotifier<bool> {
public:
    QCoro::Task<bool> build(di::Ref ref) override;
    // The state changes at once; the write follows, and its failure reaches the caller.
    QCoro::Task<void> set(bool on);
    static auto operations() { return std::tuple { di::op("set", &SyncEnabledController::set) }; }
};

// This device's name as other devices see it; "الحاسوب" while none is stored.
class DeviceNameController : public bervasto::di::AsyncNotifier<QString> {
public:
    QCoro::Task<QString> build(di::Ref ref) override;
    // Trimmed; a blank name changes nothing.
    QCoro::Task<void> set(QString name);
    static auto operations() { return std::tuple { di::op("set", &DeviceNameController::set) }; }
};

} // namespace bervasto
