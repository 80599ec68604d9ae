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

// What the process server sheet holds: four texts as typed, the court as its whole number (-1 for
// none) and the delivery day. Phone and fee are not in it: a save carries them over.
struct ProcessServerForm {
    Q_GADGET
    QML_VALUE_TYPE(processServerForm)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString area MEMBER area)
    Q_PROPERTY(QString documentType MEMBER documentType)
    Q_PROPERTY(QString notes MEMBER notes)
    Q_PROPERTY(int court MEMBER court)

public:
    QString name;
    QString area;
    QString documentType;
    QString notes;
    int court = -1;
    // Set through the editor's setDeliveryDate().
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
    // A court of -1 is none ("غير محدد"), as is any negative number; another number that names no
    // court is ignored.
    Q_PROPERTY(bervasto::ProcessServerForm form READ form WRITE setForm NOTIFY formChanged)
    // "غير محدد" (-1), then the seven courts.
    Q_PROPERTY(QVariantList courtOptions READ courtOptions CONSTANT)
    Q_PROPERTY(QDateTime pickerDay READ pickerDay NOTIFY formChanged)
    Q_PROPERTY(QString deliveryText READ deliveryText NOTIFY formChanged)

public:
    explicit ProcessServerEditor(QObject* parent = nullptr);
    explicit ProcessServerEditor(di::ProviderContainer& container, QObject* parent = nullptr);

    QString heading() const;
    QVariantList courtOptions() const;
    QDateTime pickerDay() const { return pickerStartDay(form_.deliveryDate); }
    QString deliveryText() const;

    // A picked day becomes the delivery day; it can be replaced, not cleared.
    Q_INVOKABLE void setDeliveryDate(const QDateTime& day);

protected:
    bool validate() override { return !form_.name.trimmed().isEmpty(); }

private:
    friend class RecordEditorFlow<ProcessServerEditor, ProcessServer, ProcessServerForm>;
    static const RecordEditing<ProcessServer, ProcessServerForm> editing;
    ProcessServerForm accepted(ProcessServerForm next) const
    {
        next.court = namedOrNone<Court>(next.court, form_.court);
        return next;
    }
};

} // namespace bervasto
