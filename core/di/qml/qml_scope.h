#pragma once

class QObject;
class QQmlEngine;

namespace bervasto::di {

class ProviderContainer;

// The one way QML reaches the provider container: the container rides on the engine, and every
// element the engine makes (view models, list models, handles) finds it from itself. The container
// must outlive every object the engine makes. Setting it again replaces it for objects made later.
void setQmlContainer(QQmlEngine& engine, ProviderContainer& container);

// The container set for the engine that made `object`; null when there is none.
ProviderContainer* qmlContainerOf(const QObject* object);

} // namespace bervasto::di
