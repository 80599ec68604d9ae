/*
 * Exposes the process server feature to QML. It provides a list model whose rows are computed from
 * each entry in the live stream, and a setup call that registers the feature's one screen with the
 * engine under Bervasto.ProcessServers.
 */
#include "features/process_servers/presentation/process_servers_qml.h"

#include "core/di/qml/qml_adaptors.h"
#include "core/navigation/screen_registry.h"
#include "core/ui/keep_qml_module.h"
#include "core/util/formats.h"
#include "features/process_servers/application/process_servers_providers.h"
#include "features/process_servers/presentation/process_server_list.h"

#include <QQmlEngine>

BERVASTO_KEEP_QML_MODULE(Bervasto_ProcessServers);

namespace bervasto {

std::unique_ptr<di::ListSource> ProcessServersListModel::makeSource(di::ProviderContainer& container)
{
    // The trailing &ProcessServer::id names each row's key; the other pairs map a role name to a
    // field or a function of the entry.
    return di::makeListSource(container, allProcessServersProvider,
        { { "serverId", &ProcessServer::id }, { "name", &ProcessServer::name },
            { "initial", [](const ProcessServer& s) { return graphemeInitial(s.name); } },
            { "subtitle", [](const ProcessServer& s) { return processServerSubtitle(s); } },
            { "dateText",
                [](const ProcessServer& s) {
                    // No delivery date gives an empty string, so QML can bind the text without
                    // testing for undefined.
                    return s.deliveryDate ? ArabicDateFormatter().mediumDate(*s.deliveryDate) : QString();
                } } },
        &ProcessServer::id);
}

void setUpProcessServersFeature(QQmlEngine& engine)
{
    registerModuleScreens(
        engine, QStringLiteral("Bervasto.ProcessServers"), { QStringLiteral("ProcessServersScreen") });
}

} // namespace bervasto

#include "moc_process_servers_qml.cpp"
