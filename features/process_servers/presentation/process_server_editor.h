#pragma once

#include "core/di/container.h"
#include "features/common/presentation/record_editor.h"
#include "features/process_servers/domain/process_server.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace bervasto {

// What the process server sheet holds: four texts as typed, the court (none allowed) and the
// delivery day. Phone and fee are not in it: a save carries them over.
struct ProcessServerForm {
    QString name;
    QString area;
    QString documentType;
    QString notes;
    std::optional<Court> court;
    std::optional<QDateTime> deliveryDate;

    bool operator==(const ProcessServerForm&) const = default;
};

ProcessServerForm processServerFormOf(const ProcessServer& server);

// The record a save stores: the loaded entry (or a new one) with the form's values, texts trimmed
// and blank ones absent; id, phone, fee and star stay the base's.
ProcessServer processServerToStore(const std::optional<ProcessServer>& loaded, const ProcessServerForm& form);

// The process server sheet's editor: `ProcessServerEditor { recordId: ... }`, "" for a new entry.
class ProcessServerEditor : public BERVASTO_RECORD_EDITOR(ProcessServerEditor, ProcessServer, ProcessServerForm) {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString heading READ heading NOTIFY stateChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY formChanged)
    Q_PROPERTY(QString area READ area WRITE setArea NOTIFY formChanged)
    Q_PROPERTY(QString documentType READ documentType WRITE setDocumentType NOTIFY formChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY formChanged)
    // -1 for no court ("غير محدد"); another number that names no court is ignored.
    Q_PROPERTY(int court READ court WRITE setCourt NOTIFY formChanged)
    // "غير محدد" (-1), then the seven courts.
    Q_PROPERTY(QVariantList courtOptions READ courtOptions CONSTANT)
    Q_PROPERTY(QDateTime pickerDay READ pickerDay NOTIFY formChanged)
    Q_PROPERTY(QString deliveryText READ deliveryText NOTIFY formChanged)

public:
    explicit ProcessServerEditor(QObject* parent = nullptr);
    explicit ProcessServerEditor(di::ProviderContainer& container, QObject* parent = nullptr);

    QString heading() const;
    QString name() const { return form_.name; }
    void setName(const QString& v) { change(form_.name, v); }
    QString area() const { return form_.area; }
    void setArea(const QString& v) { change(form_.area, v); }
    QString documentType() const { return form_.documentType; }
    void setDocumentType(const QString& v) { change(form_.documentType, v); }
    QString notes() const { return form_.notes; }
    void setNotes(const QString& v) { change(form_.notes, v); }
    int court() const { return form_.court ? int(*form_.court) : -1; }
    void setCourt(int v);
    QVariantList courtOptions() const;
    QDateTime pickerDay() const { return pickerStartDay(form_.deliveryDate); }
    QString deliveryText() const;

    // A picked day becomes the delivery day; it can be replaced, not cleared.
    Q_INVOKABLE void setDeliveryDate(const QDateTime& day);
    Q_INVOKABLE void remove() { startRemoveWithUndo(); }

protected:
    bool validate() override { return !form_.name.trimmed().isEmpty(); }

private:
    friend class RecordEditorFlow<ProcessServerEditor, ProcessServer, ProcessServerForm>;
    QCoro::Task<std::optional<ProcessServer>> readRecord(QString id);
    static ProcessServerForm formOf(const ProcessServer& record) { return processServerFormOf(record); }
    ProcessServer recordToStore() const { return processServerToStore(loaded_, form_); }
    QCoro::Task<void> writeRecord(const ProcessServer& record);
    QCoro::Task<void> deleteRecord(const ProcessServer& record);
    static QCoro::Task<void> restoreRecord(di::ProviderContainer& container, const ProcessServer& record);
    static QString idOf(const ProcessServer& record) { return record.id; }
};

} // namespace bervasto
