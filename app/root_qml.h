#pragma once

#include "app/startup/application.h"
#include "core/di/qml/provider_handle.h"

#include <QObject>
#include <QtQml/qqml.h>

namespace bervasto {

// The types of the root's required properties: the start-up (`startup`, ready once it has the
// database) and a provider's value as a handle (`themeMode`).
struct AppStartupForeign {
    Q_GADGET
    QML_FOREIGN(bervasto::Application)
    QML_NAMED_ELEMENT(AppStartup)
    QML_UNCREATABLE("Made by the program")
};

struct ProviderHandleForeign {
    Q_GADGET
    QML_FOREIGN(bervasto::di::ProviderHandle)
    QML_NAMED_ELEMENT(ProviderHandle)
    QML_UNCREATABLE("Made by the program")
};

} // namespace bervasto
