/*
 * Moves a process server between its stored record and the editor's form, and configures the
 * shared record-editor flow for it. processServerFormOf flattens the optional fields into plain
 * texts and a court number. processServerToStore rebuilds a record from the loaded entry or a
 * fresh one. The static editing table tells the flow how to read, write, remove and restore
 * through the feature's providers. The editor adds only its heading, court choices and
 * delivery-day handling on top of the flow's form_ and loaded_ state.
 */
#include "features/process_servers/presentation/process_server_editor.h"

#include "features/cases/domain/legal_case.h"
#include "features/process_servers/application/process_servers_controller.h"
#include "features/process_servers/application/process_servers_providers.h"

#include <QVariantMap>

namespace bervasto {

ProcessServerForm processServerFormOf(const ProcessServer& s)
{
    return ProcessServerForm {
        .name = s.name,
        .area = s.area.value_or(QString()),
        .documentType = s.documentType.value_or(QString()),
        .notes = s.notes.value_or(QString()),
        .court = s.court ? int(*s.court) : -1,
        .deliveryDate = s.deliveryDate,
    };
}

ProcessServer processServerToStore(const std::optional<ProcessServer>& loaded, const ProcessServerForm& form)
{
    // Trimmed once and used both for create() and for the stored name, so "  Ali " is stored as
    // "Ali".
    const QString name = form.name.trimmed();
    // With no loaded entry, create() supplies the new id and the unstarred default.
    ProcessServer out = loaded ? *loaded : ProcessServer::create(name);
    out.name = name;
    out.court = enumFromInt<Court>(form.court);
    out.area = trimmedOrAbsent(form.area);
    out.documentType = trimmedOrAbsent(form.documentType);
    out.deliveryDate = keptDay(loaded ? loaded->deliveryDate : std::nullopt, form.deliveryDate);
    out.notes = trimmedOrAbsent(form.notes);
    return out;
}

ProcessServerEditor::ProcessServerEditor(QObject* parent)
    : RecordEditorFlow(parent)
{
}

ProcessServerEditor::ProcessServerEditor(di::ProviderContainer& container, QObject* parent)
    : RecordEditorFlow(container, parent)
{
}

QString ProcessServerEditor::heading() const
{
    // Chooses between the edit heading and the new-entry heading, depending on whether an entry
    // was loaded.
    return loaded_ ? QStringLiteral("تعديل المحضر") : QStringLiteral("محضر جديد");
}

QVariantList ProcessServerEditor::courtOptions() const
{
    // The none entry comes first with -1, the form's default court, so a new form shows it as
    // selected.
    QVariantList out { QVariant::fromValue(Choice { -1, QStringLiteral("غير محدد") }) };
    out.append(enumOptions<Court>());
    return out;
}

QString ProcessServerEditor::deliveryText() const
{
    return dateButtonText(form_.deliveryDate, QStringLiteral("تاريخ التسليم"), QStringLiteral("التسليم: "));
}

void ProcessServerEditor::setDeliveryDate(const QDateTime& day)
{
    // When pickedDay yields no value the form stays as it was, which is why the day can be
    // replaced here but not cleared.
    if (const std::optional<QDateTime> picked = pickedDay(day))
        change(form_.deliveryDate, picked);
}

// Reading goes through the repository provider directly, while write, remove and restore go
// through the controller provider.
const RecordEditing<ProcessServer, ProcessServerForm> ProcessServerEditor::editing {
    .read = readingThrough<ProcessServer>(processServersRepositoryProvider),
    .write = addingThrough(processServersControllerProvider),
    .formOf = processServerFormOf,
    .toStore = processServerToStore,
    .remove = removingThrough(processServersControllerProvider),
    .restore = restoringThrough(processServersControllerProvider),
};

} // namespace bervasto

#include "moc_process_server_editor.cpp"
