#include "core/settings/stored_setting_qml.h"

#include "core/di/errors.h"
#include "core/di/qml/qml_adaptors.h"
#include "core/providers/stored_setting_controller.h"

namespace bervasto {

namespace {

template <typename T> bool holds(const QVariant& value)
{
    if constexpr (std::is_same_v<T, bool>)
        return value.typeId() == QMetaType::Bool;
    else
        return value.typeId() == QMetaType::QString;
}

} // namespace

void StoredSettingHandle::setKey(const QString& key)
{
    if (key == key_)
        return;
    key_ = key;
    emit keyChanged();
    inputsChanged();
}

void StoredSettingHandle::set(const QVariant& value)
{
#define BERVASTO_SET_STORED_SETTING(name, Type, Entry, Default)                                                        \
    if (key_ == name##Setting.key) {                                                                                   \
        if (holds<Type>(value))                                                                                        \
            notify(                                                                                                    \
                name##Provider, &std::remove_cvref_t<decltype(name##Provider)>::Notifier::set, value.value<Type>());   \
        return;                                                                                                        \
    }
    BERVASTO_STORED_SETTINGS(BERVASTO_SET_STORED_SETTING)
#undef BERVASTO_SET_STORED_SETTING
}

std::shared_ptr<di::HandleSource> StoredSettingHandle::makeSource(di::ProviderContainer& container)
{
#define BERVASTO_STORED_SETTING_SOURCE(name, Type, Entry, Default)                                                     \
    if (key_ == name##Setting.key)                                                                                     \
        return di::makeHandleSource(container, name##Provider);
    BERVASTO_STORED_SETTINGS(BERVASTO_STORED_SETTING_SOURCE)
#undef BERVASTO_STORED_SETTING_SOURCE
    throw di::ProviderException(QStringLiteral("No stored setting \"%1\"").arg(key_));
}

} // namespace bervasto

#include "moc_stored_setting_qml.cpp"
