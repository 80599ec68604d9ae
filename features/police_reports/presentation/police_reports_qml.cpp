/*
 * Builds the reports list model's rows from the live reports stream and registers the module's one
 * screen with the engine.
 */
#include "features/police_reports/presentation/police_reports_qml.h"

#include "core/di/qml/qml_adaptors.h"
#include "core/navigation/screen_registry.h"
#include "core/ui/keep_qml_module.h"
#include "core/util/formats.h"
#include "features/police_reports/application/police_reports_providers.h"
#include "features/police_reports/presentation/police_report_list.h"

#include <QQmlEngine>

BERVASTO_KEEP_QML_MODULE(Bervasto_PoliceReports);

namespace bervasto {

std::unique_ptr<di::ListSource> PoliceReportsListModel::makeSource(di::ProviderContainer& container)
{
    // The title and subtitle roles call the list helpers, so the rows and those helpers always
    // give the same texts.
    return di::makeListSource(container, allPoliceReportsProvider,
        { { "reportId", &PoliceReport::id }, { "title", [](const PoliceReport& r) { return policeReportTitle(r); } },
            { "subtitle", [](const PoliceReport& r) { return policeReportSubtitle(r); } },
            { "dateText",
                [](const PoliceReport& r) {
                    // A formatter is made for each dated row; undated reports get "", so their row
                    // shows no date.
                    return r.reportDate ? ArabicDateFormatter().mediumDate(*r.reportDate) : QString();
                } } },
        &PoliceReport::id);
}

void setUpPoliceReportsFeature(QQmlEngine& engine)
{
    // PoliceReportsScreen is the only screen registered for the module.
    registerModuleScreens(engine, QStringLiteral("Bervasto.PoliceReports"), { QStringLiteral("PoliceReportsScreen") });
}

} // namespace bervasto

#include "moc_police_reports_qml.cpp"
