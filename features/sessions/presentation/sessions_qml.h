#pragma once

// The QML elements of Bervasto.Sessions over the sessions' providers. Each finds the provider
// container through the engine's scope when the screen makes it.

#include "core/di/qml/qml_elements.h"
#include "features/common/presentation/case_rows_model.h"

#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace bervasto {

// The live sessions, latest hearing first: rows sessionId, caseId, date, purpose, decision,
// decisionLabel.
class SessionsListModel : public bervasto::di::QmlListModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(SessionsList)

protected:
    std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& container) override;
};

// One case's live sessions in the same order, with the same rows; follows `caseId`.
class CaseSessionsListModel : public bervasto::CaseRowsModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(CaseSessionsList)

protected:
    std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& container) override;
};

// Makes Bervasto.Sessions known to the engine.
void setUpSessionsFeature(QQmlEngine& engine);

} // namespace bervasto
