#pragma once

// The settings kept in the key store, one row each: the name its provider is made from, its type,
// its entry in the key store and its value while none is stored. Each row gives
// `<name>Setting` (the row), `<name>Provider` (an asynchronous notifier with `set`) and a value for
// the generic QML element (`StoredSetting { key: "<entry>" }`, core/settings/). Nothing stored reads
// as the default. Types: bool (stored as "true" or "false"; any other text reads as false) and
// QString (kept trimmed; a blank one is never stored and reads as the default).
#define BERVASTO_STORED_SETTINGS(X)                                                                                    \
    X(syncEnabled, bool, "sync_enabled", false)                                                                        \
    X(deviceName, QString, "sync_device_name", QStringLiteral("الحاسوب"))

#include "core/di/provider.h"

#include <QString>

namespace bervasto {

template <typename T> struct StoredSetting {
    QString key;
    T fallback;
};

template <typename T, const StoredSetting<T>& Row> class StoredSettingController;

#define BERVASTO_DECLARE_STORED_SETTING(name, Type, Entry, Default)                                                    \
    extern const StoredSetting<Type> name##Setting;                                                                    \
    extern const di::AsyncNotifierProvider<StoredSettingController<Type, name##Setting>> name##Provider;
BERVASTO_STORED_SETTINGS(BERVASTO_DECLARE_STORED_SETTING)
#undef BERVASTO_DECLARE_STORED_SETTING

} // namespace bervasto
