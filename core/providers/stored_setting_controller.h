#pragma once

// The notifier every stored setting's provider holds (stored_settings.h has the rows).

#include "core/di/container.h"
#include "core/providers/core_providers.h"
#include "core/providers/stored_settings.h"
#include "core/security/key_store.h"

#include <memory>
#include <optional>

namespace bervasto {

namespace settings {

// The state a stored text gives, and the text a state is stored as.
bool fromStored(const std::optional<QString>& stored, bool fallback);
QString fromStored(const std::optional<QString>& stored, const QString& fallback);
QString toStored(bool value);
QString toStored(const QString& value);
// What a set keeps of the value it is given; nothing when the set changes nothing.
std::optional<bool> accepted(bool value);
std::optional<QString> accepted(const QString& value);

QCoro::Task<std::optional<QString>> readStored(std::shared_ptr<KeyStore> store, QString key);

} // namespace settings

template <typename T, const StoredSetting<T>& Row>
class StoredSettingController : public bervasto::di::AsyncNotifier<T> {
public:
    QCoro::Task<T> build(di::Ref ref) override { return read(ref.watch(keyStoreProvider)); }

    // The state changes at once; the write follows, and its failure reaches the caller.
    QCoro::Task<void> set(T value)
    {
        const std::optional<T> kept = settings::accepted(value);
        if (!kept)
            co_return;
        this->setState(*kept);
        const auto store = this->ref().read(keyStoreProvider);
        co_await store->write(Row.key, settings::toStored(*kept));
    }

    static auto operations() { return std::tuple { di::op("set", &StoredSettingController::set) }; }

private:
    static QCoro::Task<T> read(std::shared_ptr<KeyStore> store)
    {
        const std::optional<QString> stored = co_await settings::readStored(std::move(store), Row.key);
        co_return settings::fromStored(stored, Row.fallback);
    }
};

} // namespace bervasto
