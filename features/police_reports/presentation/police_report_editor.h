#pragma once

#include "core/di/container.h"
#include "features/common/presentation/record_editor.h"
#include "features/police_reports/domain/police_report.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace bervasto {

// What the report sheet holds: four texts as typed, the three choices (stored enums as their whole
// numbers) and the two dates.
struct PoliceReportForm {
    Q_GADGET
    QML_VALUE_TYPE(policeReportForm)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString reportNumber MEMBER reportNumber)
    Q_PROPERTY(QString year MEMBER year)
    Q_PROPERTY(QString notes MEMBER notes)
    Q_PROPERTY(int type MEMBER type)
    Q_PROPERTY(int role MEMBER role)
    Q_PROPERTY(int status MEMBER status)

public:
    QString name;
    QString reportNumber;
    QString year;
    QString notes;
    int type = int(ReportType::misdemeanor);
    int role = int(ReportRole::complainant);
    int status = int(ReportStatus::underInvestigation);
    // Set through the editor's setReportDate() and setFilingDate().
    std::optional<QDateTime> reportDate;
    std::optional<QDateTime> filingDate;

    bool operator==(const PoliceReportForm&) const = default;
};

PoliceReportForm policeReportFormOf(const PoliceReport& report);

// The record a save stores: the loaded report (or a new one) with the form's values, texts
// trimmed and blank ones absent; the id and the star stay the base's.
PoliceReport policeReportToStore(const std::optional<PoliceReport>& loaded, const PoliceReportForm& form);

// The police report sheet's editor: `PoliceReportEditor { recordId: ... }`, "" for a new report.
class PoliceReportEditor : public BERVASTO_RECORD_EDITOR(PoliceReportEditor, PoliceReport, PoliceReportForm) {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString heading READ heading NOTIFY stateChanged)
    // A number that names no value of its enum leaves that field as it was.
    Q_PROPERTY(bervasto::PoliceReportForm form READ form WRITE setForm NOTIFY formChanged)
    Q_PROPERTY(QVariantList typeOptions READ typeOptions CONSTANT)
    Q_PROPERTY(QVariantList roleOptions READ roleOptions CONSTANT)
    Q_PROPERTY(QVariantList statusOptions READ statusOptions CONSTANT)
    // Where each date picker starts: the date, else today.
    Q_PROPERTY(QDateTime reportPickerDay READ reportPickerDay NOTIFY formChanged)
    Q_PROPERTY(QDateTime filingPickerDay READ filingPickerDay NOTIFY formChanged)
    Q_PROPERTY(QString reportDateText READ reportDateText NOTIFY formChanged)
    Q_PROPERTY(QString filingDateText READ filingDateText NOTIFY formChanged)

public:
    explicit PoliceReportEditor(QObject* parent = nullptr);
    explicit PoliceReportEditor(di::ProviderContainer& container, QObject* parent = nullptr);

    QString heading() const;
    QVariantList typeOptions() const { return enumOptions<ReportType>(); }
    QVariantList roleOptions() const { return enumOptions<ReportRole>(); }
    QVariantList statusOptions() const { return enumOptions<ReportStatus>(); }
    QDateTime reportPickerDay() const;
    QDateTime filingPickerDay() const;
    QString reportDateText() const;
    QString filingDateText() const;

    // A picked day sets the date; it can be replaced, not cleared.
    Q_INVOKABLE void setReportDate(const QDateTime& day);
    Q_INVOKABLE void setFilingDate(const QDateTime& day);

protected:
    bool validate() override { return !form_.name.trimmed().isEmpty(); }

private:
    friend class RecordEditorFlow<PoliceReportEditor, PoliceReport, PoliceReportForm>;
    static const RecordEditing<PoliceReport, PoliceReportForm> editing;
    PoliceReportForm accepted(PoliceReportForm next) const;
};

} // namespace bervasto
