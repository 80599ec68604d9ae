#pragma once

// The sync settings' notifiers, for callers of their operations: whether synchronisation is on
// ("sync_enabled" is "true"; anything else, or nothing, is off), and this device's name as other
// devices see it ("الحاسوب" while none is stored; trimmed, and a blank name changes nothing).

#include "core/providers/stored_setting_controller.h"
#include "features/sync/application/sync_providers.h"
