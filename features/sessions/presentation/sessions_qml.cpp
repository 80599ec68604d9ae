#include "features/sessions/presentation/sessions_qml.h"

#include "core/di/qml/qml_adaptors.h"
#include "core/navigation/screen_registry.h"
#include "core/ui/keep_qml_module.h"
#include "features/sessions/application/sessions_providers.h"
#include "features/sessions/domain/session.h"

#include <QQmlEngine>

BERVASTO_KEEP_QML_MODULE(Bervasto_Sessions);

namespace bervasto {

namespace {

std::vector<di::Role<Session>> sessionRoles()
{
    return { { "sessionId", &Session::id }, { "caseId", &Session::caseId }, { "date", &Session::date },
        { "purpose", &Session::purpose }, { "decision", &Session::decision },
        { "decisionLabel", [](const Session& s) { return label(s.decision); } } };
}

} // namespace

std::unique_ptr<di::ListSource> SessionsListModel::makeSource(di::ProviderContainer& container)
{
    return di::makeListSource(container, allSessionsProvider, sessionRoles(), &Session::id);
}

std::unique_ptr<di::ListSource> CaseSessionsListModel::makeSource(di::ProviderContainer& container)
{
    return di::makeListSource(container, sessionsByCaseProvider(caseId()), sessionRoles(), &Session::id);
}

void setUpSessionsFeature(QQmlEngine& engine)
{
    registerModuleScreens(engine, QStringLiteral("Bervasto.Sessions"), {});
}

} // namespace bervasto

#include "moc_sessions_qml.cpp"
