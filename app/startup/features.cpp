/*
 * Hands the container to the engine's QML, then runs each listed feature module's setup in list
 * order.
 */
#include "app/startup/features.h"

#include "core/di/qml/qml_scope.h"
#include "features/feature_list.h"

namespace bervasto {

void setUpFeatures(QQmlEngine& engine, di::ProviderContainer& container)
{
    di::setQmlContainer(engine, container);
    for (const FeatureModule& feature : kFeatureModules)
        feature.setUp(engine);
}

} // namespace bervasto
