#pragma once

// The feature modules for a Qt Quick test engine, as start-up sets them up, over `container`.

#include "core/di/qml/qml_scope.h"
#include "features/feature_list.h"

#include <QQmlEngine>
#include <QtGlobal>

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace bervasto::test {

// Every feature but those named in `leftOut` (their folders: "home", "sync"), for a test whose
// engine has not what their screens need.
inline void setUpQuickFeatures(
    QQmlEngine& engine, di::ProviderContainer& container, std::initializer_list<std::string_view> leftOut = {})
{
    for (const std::string_view name : leftOut) {
        if (std::none_of(std::begin(kFeatureModules), std::end(kFeatureModules),
                [name](const FeatureModule& feature) { return feature.name == name; }))
            qFatal("no feature is named %.*s", int(name.size()), name.data());
    }
    di::setQmlContainer(engine, container);
    for (const FeatureModule& feature : kFeatureModules) {
        if (std::find(leftOut.begin(), leftOut.end(), feature.name) == leftOut.end())
            feature.setUp(engine);
    }
}

} // namespace bervasto::test
