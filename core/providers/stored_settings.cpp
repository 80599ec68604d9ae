#include "core/providers/stored_settings.h"

#include "core/providers/stored_setting_controller.h"

namespace bervasto {

namespace settings {

bool fromStored(const std::optional<QString>& stored, bool fallback)
{
    return stored ? *stored == QStringLiteral("true") : fallback;
}

QString fromStored(const std::optional<QString>& stored, const QString& fallback)
{
    return stored && !stored->trimmed().isEmpty() ? *stored : fallback;
}

QString toStored(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString toStored(const QString& value)
{
    return value;
}

std::optional<bool> accepted(bool value)
{
    return value;
}

std::optional<QString> accepted(const QString& value)
{
    QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QCoro::Task<std::optional<QString>> readStored(std::shared_ptr<KeyStore> store, QString key)
{
    co_return co_await store->read(std::move(key));
}

} // namespace settings

#define BERVASTO_DEFINE_STORED_SETTING(name, Type, Entry, Default)                                                     \
    const StoredSetting<Type> name##Setting { QStringLiteral(Entry), Default };                                        \
    const di::AsyncNotifierProvider<StoredSettingController<Type, name##Setting>> name##Provider { #name "Provider" };
BERVASTO_STORED_SETTINGS(BERVASTO_DEFINE_STORED_SETTING)
#undef BERVASTO_DEFINE_STORED_SETTING

} // namespace bervasto
