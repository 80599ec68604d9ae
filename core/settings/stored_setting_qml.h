#pragma once

// The QML element of every stored setting: `StoredSetting { key: "sync_enabled" }` has the
// setting's value (a bool or a text) and `set(value)`.

#include "core/di/qml/qml_elements.h"

#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace bervasto {

class StoredSettingHandle : public bervasto::di::QmlHandle {
    Q_OBJECT
    QML_NAMED_ELEMENT(StoredSetting)
    // The setting's entry in the key store; one that is no row is the handle's error.
    Q_PROPERTY(QString key READ key WRITE setKey NOTIFY keyChanged)

public:
    QString key() const { return key_; }
    void setKey(const QString& key);
    // The state takes the value at once and the store follows; a value of another type, or a failed
    // write, changes nothing more.
    Q_INVOKABLE void set(const QVariant& value);

signals:
    void keyChanged();

protected:
    bool hasInputs() const override { return true; }
    std::shared_ptr<di::HandleSource> makeSource(di::ProviderContainer& container) override;

private:
    QString key_;
};

} // namespace bervasto
