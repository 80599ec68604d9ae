#pragma once

// The QML elements of Bervasto.PoliceReports over the reports' providers. Each finds the provider
// container through the engine's scope when the screen makes it.

#include "core/di/qml/qml_elements.h"

#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace bervasto {

// The live reports, newest report date first: rows reportId, title, subtitle, dateText (the medium
// date, "" without one).
class PoliceReportsListModel : public bervasto::di::QmlListModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(PoliceReportsList)

protected:
    std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& container) override;
};

// Makes Bervasto.PoliceReports known to the engine and registers its screen.
void setUpPoliceReportsFeature(QQmlEngine& engine);

} // namespace bervasto
