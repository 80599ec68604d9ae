#include "core/di/qml/qml_elements.h"

#include "core/di/qml/qml_scope.h"

namespace bervasto::di {

namespace {

// Attached before the bindings run when the engine already has a container, so a view bound to
// the element sees its roles at once; else when complete. Without a container the element stays
// empty and says why.
template <typename Element> void attachFromScope(Element& element, bool complete)
{
    if (element.isAttached() || (!complete && element.waitsForInputs()))
        return;
    if (ProviderContainer* container = qmlContainerOf(&element)) {
        element.attachTo(*container);
        return;
    }
    if (complete)
        element.fail(
            std::make_exception_ptr(ProviderException(QStringLiteral("No provider container for this QML engine"))));
}

template <typename Element, typename Attach> void attachOrFail(Element& element, Attach attach)
{
    try {
        attach();
    } catch (...) {
        element.fail(std::current_exception());
    }
}

} // namespace

QmlListModel::QmlListModel(QObject* parent)
    : ProviderListModel(parent)
{
}

void QmlListModel::classBegin()
{
    attachFromScope(*this, false);
}

void QmlListModel::componentComplete()
{
    complete_ = true;
    attachFromScope(*this, true);
}

void QmlListModel::inputsChanged()
{
    if (!complete_)
        return;
    detach();
    attachFromScope(*this, true);
}

void QmlListModel::attachTo(ProviderContainer& container)
{
    attachOrFail(*this, [&] { attach(makeSource(container)); });
}

QmlFilteredListModel::QmlFilteredListModel(QObject* parent)
    : FilteredListModel(parent)
{
}

void QmlFilteredListModel::classBegin()
{
    attachFromScope(*this, false);
}

void QmlFilteredListModel::componentComplete()
{
    complete_ = true;
    attachFromScope(*this, true);
}

void QmlFilteredListModel::inputsChanged()
{
    if (!complete_)
        return;
    detach();
    attachFromScope(*this, true);
}

void QmlFilteredListModel::attachTo(ProviderContainer& container)
{
    attachOrFail(*this, [&] {
        std::unique_ptr<ListSource> source = makeSource(container);
        source->setBlankMatchesNothing(blankMatchesNothing());
        source->setQuery(query().trimmed());
        attach(std::move(source));
    });
}

QmlHandle::QmlHandle(QObject* parent)
    : ProviderHandle(parent)
{
}

void QmlHandle::classBegin()
{
    attachFromScope(*this, false);
}

void QmlHandle::componentComplete()
{
    complete_ = true;
    attachFromScope(*this, true);
}

void QmlHandle::inputsChanged()
{
    if (!complete_)
        return;
    detach();
    attachFromScope(*this, true);
}

void QmlHandle::attachTo(ProviderContainer& container)
{
    attachOrFail(*this, [&] {
        attach(makeSource(container));
        container_ = &container;
    });
}

} // namespace bervasto::di

#include "moc_qml_elements.cpp"
