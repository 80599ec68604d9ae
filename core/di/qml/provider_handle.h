#pragma once

#include "core/di/container.h"

#include <QCoro/QCoroQmlTask>
#include <QObject>
#include <QVariant>

#include <memory>

namespace bervasto::di {

// What a ProviderHandle needs of its node, whatever the node's type (see qml_adaptors.h).
class HandleSource {
public:
    virtual ~HandleSource() = default;
    virtual Subscription listen(std::function<void()> onChange) = 0;
    // The node's status and value, brought up to date first.
    virtual detail::NodeStatus status() = 0;
    virtual QVariant value() = 0;
    virtual void invalidate() = 0;
    // Runs the named operation of the node's notifier; throws when there is none or it fails.
    virtual QCoro::Task<QVariant> call(QString operation, QVariantList arguments) = 0;
};

// One provider seen from QML: its value, whether it has one, whether it is loading, its error, and
// the operations of its notifier. While the handle exists the provider is kept up to date. Made
// with makeHandle() (core/di/qml/qml_adaptors.h).
class ProviderHandle : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value NOTIFY valueChanged)
    Q_PROPERTY(bool hasValue READ hasValue NOTIFY hasValueChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    // Rises with every new value: bindings that read the value through valueAt() depend on it.
    Q_PROPERTY(int revision READ revision NOTIFY valueChanged)

public:
    explicit ProviderHandle(std::shared_ptr<HandleSource> source, QObject* parent = nullptr);
    ~ProviderHandle() override;

    QVariant value() const { return value_; }
    bool hasValue() const { return hasValue_; }
    bool loading() const { return loading_; }
    bool hasError() const { return !error_.isEmpty(); }
    QString error() const { return error_; }
    int revision() const { return revision_; }

    // The entry under `key` of a map value (undefined when absent), without handing QML the whole
    // map, which it would copy into a script object at every read.
    Q_INVOKABLE QVariant valueAt(const QString& key) const;

    // Calls an operation of the provider's notifier by name. The task's result is the operation's
    // (undefined for none); a failure ends it with undefined and is reported by operationFailed.
    Q_INVOKABLE QCoro::QmlTask call(const QString& operation, const QVariantList& arguments = {});
    // Builds the provider again; its last value stays visible while it reloads.
    Q_INVOKABLE void invalidate();

protected:
    // A handle that gets its source later (a QML element, once it finds the container).
    explicit ProviderHandle(QObject* parent = nullptr);
    // Takes the source and follows it; once, until detach().
    void attach(std::shared_ptr<HandleSource> source);
    bool attached() const { return source_ != nullptr; }
    // Drops the source and its value (the element's inputs changed: another source follows).
    void detach();
    // Shows `failure` as the handle's error, without a value.
    void reportFailure(const std::exception_ptr& failure);

signals:
    void valueChanged();
    void hasValueChanged();
    void loadingChanged();
    void errorChanged();
    void operationFailed(const QString& operation, const QString& error);

private:
    void update();

    std::shared_ptr<HandleSource> source_;
    Subscription subscription_;
    QVariant value_;
    QString error_;
    bool hasValue_ = false;
    bool loading_ = false;
    int revision_ = 0;
};

// Makes ProviderHandle, ProviderListModel and QCoro's QML task known to QML ("Bervasto.Di").
void registerQmlTypes();

} // namespace bervasto::di
