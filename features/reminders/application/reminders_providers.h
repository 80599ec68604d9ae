#pragma once

#include "core/di/provider.h"

#include <memory>

namespace bervasto {

class ReminderService;

// The reminder service over the scheduler and the clock, with the default leads.
extern const di::Provider<std::shared_ptr<ReminderService>> reminderServiceProvider;
// No value: once the sessions, tasks and company papers have all loaded, every new list of any of
// them rebuilds the reminders and reconciles the scheduler with them. Kept alive by the root.
extern const di::Provider<void> reminderSyncProvider;

} // namespace bervasto
