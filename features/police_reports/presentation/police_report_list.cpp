/*
 * Builds a police report's list row texts: a title from its number and name, and a subtitle from
 * its three labels.
 */
#include "features/police_reports/presentation/police_report_list.h"

#include "core/util/formats.h"

namespace bervasto {

QString policeReportTitle(const PoliceReport& report)
{
    const QString number = report.reportNumber.value_or(QString());
    // An absent number and an empty one both fall back to the name alone.
    if (number.isEmpty())
        return report.name;
    return QStringLiteral("محضر ") + toArabicDigits(number) + QStringLiteral(" — ") + report.name;
}

QString policeReportSubtitle(const PoliceReport& report)
{
    return QStringList { label(report.type), label(report.role), label(report.status) }.join(QStringLiteral(" • "));
}

} // namespace bervasto
