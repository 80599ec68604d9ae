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

// What the report sheet holds: four texts as typed, the three choices and the two dates.
struct PoliceReportForm {
    QString name;
    QString reportNumber;
    QString year;
    QString notes;
    ReportType type = ReportType::misdemeanor;
    ReportRole role = ReportRole::complainant;
    ReportStatus status = ReportStatus::underInvestigation;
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
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY formChanged)
    Q_PROPERTY(QString reportNumber READ reportNumber WRITE setReportNumber NOTIFY formChanged)
    Q_PROPERTY(QString year READ year WRITE setYear NOTIFY formChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY formChanged)
    // The stored enums as their whole numbers; a number that names no value is ignored.
    Q_PROPERTY(int type READ type WRITE setType NOTIFY formChanged)
    Q_PROPERTY(int role READ role WRITE setRole NOTIFY formChanged)
    Q_PROPERTY(int status READ status WRITE setStatus NOTIFY formChanged)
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
    QString name() const { return form_.name; }
    void setName(const QString& v) { change(form_.name, v); }
    QString reportNumber() const { return form_.reportNumber; }
    void setReportNumber(const QString& v) { change(form_.reportNumber, v); }
    QString year() const { return form_.year; }
    void setYear(const QString& v) { change(form_.year, v); }
    QString notes() const { return form_.notes; }
    void setNotes(const QString& v) { change(form_.notes, v); }
    int type() const { return int(form_.type); }
    void setType(int v) { changeEnum(form_.type, v); }
    int role() const { return int(form_.role); }
    void setRole(int v) { changeEnum(form_.role, v); }
    int status() const { return int(form_.status); }
    void setStatus(int v) { changeEnum(form_.status, v); }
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
    Q_INVOKABLE void remove() { startRemoveWithUndo(); }

protected:
    bool validate() override { return !form_.name.trimmed().isEmpty(); }

private:
    friend class RecordEditorFlow<PoliceReportEditor, PoliceReport, PoliceReportForm>;
    QCoro::Task<std::optional<PoliceReport>> readRecord(QString id);
    static PoliceReportForm formOf(const PoliceReport& record) { return policeReportFormOf(record); }
    PoliceReport recordToStore() const { return policeReportToStore(loaded_, form_); }
    QCoro::Task<void> writeRecord(const PoliceReport& record);
    QCoro::Task<void> deleteRecord(const PoliceReport& record);
    static QCoro::Task<void> restoreRecord(di::ProviderContainer& container, const PoliceReport& record);
    static QString idOf(const PoliceReport& record) { return record.id; }
};

} // namespace bervasto
