/*
 * Decides when each QML element attaches to the provider container found from its QML scope, and
 * turns a failed attach into the element's error.
 */
#include "core/di/qml/qml_elements.h"

#include "core/di/qml/qml_scope.h"

namespace bervasto::di {

void QmlAttachment::classBegin()
{
    // Elements with inputs wait until componentComplete, when their input properties are set.
    if (!hasInputs())
        attachFromScope();
}

void QmlAttachment::componentComplete()
{
    complete_ = true;
    attachFromScope();
}

void QmlAttachment::inputsChanged()
{
    // Before completion an input change needs no new source, because componentComplete attaches
    // with the final inputs.
    if (!complete_)
        return;
    detachSource();
    attachFromScope();
}

void QmlAttachment::attachTo(ProviderContainer& container)
{
    try {
        attachSource(container);
    } catch (...) {
        failSource(std::current_exception());
    }
}

void QmlAttachment::attachFromScope()
{
    // Idempotent: an element that is already attached keeps its source.
    if (sourceAttached())
        return;
    if (ProviderContainer* container = qmlContainerOf(element())) {
        attachTo(*container);
        return;
    }
    // Before completion a missing container is not yet an error, because componentComplete tries
    // again.
    if (complete_)
        failSource(
            std::make_exception_ptr(ProviderException(QStringLiteral("No provider container for this QML engine"))));
}

QmlListModel::QmlListModel(QObject* parent)
    : ProviderListModel(parent)
{
}

QmlFilteredListModel::QmlFilteredListModel(QObject* parent)
    : FilteredListModel(parent)
{
}

void QmlFilteredListModel::attachSource(ProviderContainer& container)
{
    std::unique_ptr<ListSource> source = makeSource(container);
    // The filter settings go in before attach, so the first rows shown are already filtered.
    source->setBlankMatchesNothing(blankMatchesNothing());
    source->setQuery(query().trimmed());
    attach(std::move(source));
}

QmlHandle::QmlHandle(QObject* parent)
    : ProviderHandle(parent)
{
}

void QmlHandle::attachSource(ProviderContainer& container)
{
    attach(makeSource(container));
    container_ = &container;
}

QCoro::Task<void> QmlHandle::dropFailure(QCoro::Task<void> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
    }
}

} // namespace bervasto::di

#include "moc_qml_elements.cpp"
