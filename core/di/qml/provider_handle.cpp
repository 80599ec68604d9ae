#include "core/di/qml/provider_handle.h"

#include "core/di/keyed_index.h"
#include "core/di/qml/provider_list_model.h"

#include <QCoro/QCoroQml>
#include <QPointer>
#include <QtQml/qqml.h>

namespace bervasto::di {

namespace {

QCoro::Task<QVariant> runOperation(
    QPointer<ProviderHandle> handle, std::shared_ptr<HandleSource> source, QString operation, QVariantList arguments)
{
    std::exception_ptr failure;
    try {
        if (!source)
            throw ProviderException(QStringLiteral("The handle has no provider yet"));
        co_return co_await source->call(operation, std::move(arguments));
    } catch (...) {
        failure = std::current_exception();
    }
    // Nothing may reach the event loop: QML hears of the failure through the signal.
    if (handle)
        emit handle->operationFailed(operation, errorText(failure));
    co_return QVariant();
}

} // namespace

ProviderHandle::ProviderHandle(std::shared_ptr<HandleSource> source, QObject* parent)
    : ProviderHandle(parent)
{
    attach(std::move(source));
}

ProviderHandle::ProviderHandle(QObject* parent)
    : QObject(parent)
{
}

void ProviderHandle::attach(std::shared_ptr<HandleSource> source)
{
    if (source_ || !source)
        return;
    source_ = std::move(source);
    subscription_ = source_->listen([this] { update(); });
    update();
}

void ProviderHandle::reportFailure(const std::exception_ptr& failure)
{
    const QString error = errorText(failure);
    if (error_ == error)
        return;
    error_ = error;
    emit errorChanged();
}

void ProviderHandle::detach()
{
    if (!source_)
        return;
    subscription_ = {};
    source_.reset();
    const bool valueChanged = value_.isValid();
    const bool hasValueChanged = hasValue_;
    const bool loadingChanged = loading_;
    const bool errorChanged = !error_.isEmpty();
    value_ = {};
    hasValue_ = false;
    loading_ = false;
    error_.clear();
    if (valueChanged) {
        ++revision_;
        emit this->valueChanged();
    }
    if (hasValueChanged)
        emit this->hasValueChanged();
    if (loadingChanged)
        emit this->loadingChanged();
    if (errorChanged)
        emit this->errorChanged();
}

ProviderHandle::~ProviderHandle() = default;

void ProviderHandle::update()
{
    detail::NodeStatus status;
    QVariant value;
    try {
        status = source_->status();
        value = source_->value();
    } catch (...) {
        status = { false, false, std::current_exception() };
    }
    const QString error = errorText(status.error);
    const bool valueChanged = value_.metaType() != value.metaType() || value_ != value;
    const bool hasValueChanged = hasValue_ != status.hasValue;
    const bool loadingChanged = loading_ != status.loading;
    const bool errorChanged = error_ != error;
    value_ = std::move(value);
    hasValue_ = status.hasValue;
    loading_ = status.loading;
    error_ = error;
    if (valueChanged) {
        ++revision_;
        emit this->valueChanged();
    }
    if (hasValueChanged)
        emit this->hasValueChanged();
    if (loadingChanged)
        emit this->loadingChanged();
    if (errorChanged)
        emit this->errorChanged();
}

QVariant ProviderHandle::valueAt(const QString& key) const
{
    if (value_.metaType() == QMetaType::fromType<QVariantMap>())
        return value_.toMap().value(key); // shared, not copied
    if (value_.metaType() == QMetaType::fromType<QVariantHash>())
        return value_.toHash().value(key);
    if (value_.metaType() == QMetaType::fromType<KeyedLookup>())
        return value_.value<KeyedLookup>().valueAt(key);
    return {};
}

QCoro::QmlTask ProviderHandle::call(const QString& operation, const QVariantList& arguments)
{
    return runOperation(QPointer<ProviderHandle>(this), source_, operation, arguments);
}

void ProviderHandle::invalidate()
{
    try {
        if (source_)
            source_->invalidate();
    } catch (...) {
        // The container has ended: nothing to rebuild.
    }
}

void registerQmlTypes()
{
    QCoro::Qml::registerTypes();
    qmlRegisterUncreatableType<ProviderHandle>(
        "Bervasto.Di", 1, 0, "ProviderHandle", QStringLiteral("Provider handles are made in C++"));
    qmlRegisterUncreatableType<ProviderListModel>(
        "Bervasto.Di", 1, 0, "ProviderListModel", QStringLiteral("Provider list models are made in C++"));
    qmlRegisterUncreatableType<FilteredListModel>(
        "Bervasto.Di", 1, 0, "FilteredListModel", QStringLiteral("Provider list models are made in C++"));
}

} // namespace bervasto::di

#include "moc_provider_handle.cpp"
