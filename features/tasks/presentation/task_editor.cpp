#include "features/tasks/presentation/task_editor.h"

#include "core/di/qml/qml_scope.h"
#include "core/notifications/reminder_leads.h"
#include "features/tasks/application/tasks_controller.h"
#include "features/tasks/application/tasks_providers.h"

#include <QVariantMap>

#include <algorithm>

namespace bervasto {

TaskForm taskFormOf(const Task& task)
{
    return TaskForm {
        .title = task.title,
        .notes = task.description.value_or(QString()),
        .priority = int(task.priority),
        .due = task.dueAt,
        .reminderLead = resolveReminderLead(task.reminderMinutesBefore, kDefaultTaskLead, taskReminderLeads()),
        .starred = task.isStarred,
    };
}

TaskForm newTaskForm(const std::optional<QDateTime>& initialDue)
{
    TaskForm form;
    form.due = initialDue ? pickedDay(*initialDue) : std::nullopt;
    form.reminderLead = kDefaultTaskLead;
    return form;
}

bool taskFormValid(const TaskForm& form)
{
    return !form.title.trimmed().isEmpty();
}

Task taskToStore(const std::optional<Task>& loaded, const TaskForm& form)
{
    const QString title = form.title.trimmed();
    Task out = loaded ? *loaded : Task::create(title);
    out.title = title;
    out.priority = TaskPriority(form.priority);
    out.description = trimmedOrAbsent(form.notes);
    out.dueAt = keptDay(loaded ? loaded->dueAt : std::nullopt, form.due);
    out.reminderMinutesBefore = form.reminderLead;
    out.isStarred = form.starred;
    return out;
}

TaskEditor::TaskEditor(QObject* parent)
    : RecordEditorFlow(parent)
{
}

TaskEditor::TaskEditor(di::ProviderContainer& container, QObject* parent)
    : RecordEditorFlow(container, parent)
{
}

void TaskEditor::setInitialDue(const QDateTime& day)
{
    if (initialDue_ == day)
        return;
    initialDue_ = day;
    emit inputChanged();
}

QString TaskEditor::heading() const
{
    return loaded_ ? QStringLiteral("تعديل المهمة") : QStringLiteral("مهمة جديدة");
}

QVariantList TaskEditor::priorityOptions() const
{
    return enumOptions<TaskPriority>();
}

QVariant TaskEditor::due() const
{
    return form_.due ? QVariant(*form_.due) : QVariant();
}

QDateTime TaskEditor::pickerDay() const
{
    return pickerStartDay(form_.due);
}

QString TaskEditor::dueText() const
{
    return dateButtonText(form_.due, QStringLiteral("تحديد تاريخ الاستحقاق"), QStringLiteral("الاستحقاق: "));
}

TaskForm TaskEditor::accepted(TaskForm next) const
{
    next.priority = namedOr<TaskPriority>(next.priority, form_.priority);
    const QList<ReminderLead>& leads = taskReminderLeads();
    if (std::none_of(
            leads.begin(), leads.end(), [&](const ReminderLead& lead) { return lead.minutes == next.reminderLead; }))
        next.reminderLead = form_.reminderLead;
    return next;
}

QVariantList TaskEditor::reminderOptions() const
{
    QVariantList out;
    for (const ReminderLead& lead : taskReminderLeads())
        out.append(QVariant::fromValue(Choice { double(lead.minutes), lead.label }));
    return out;
}

void TaskEditor::setDue(const QDateTime& day)
{
    if (const std::optional<QDateTime> picked = pickedDay(day))
        change(form_.due, picked);
}

void TaskEditor::presetForm(const QString&)
{
    form_ = newTaskForm(initialDue_.isValid() ? std::optional<QDateTime>(initialDue_) : std::nullopt);
}

TaskActions::TaskActions(QObject* parent)
    : QObject(parent)
{
}

TaskActions::TaskActions(di::ProviderContainer& container, QObject* parent)
    : QObject(parent)
    , container_(&container)
{
}

namespace {

QCoro::Task<void> toggleQuietly(di::ProviderContainer& container, Task task)
{
    try {
        auto write = container.read(tasksControllerProvider)->toggleDone(task);
        co_await std::move(write);
    } catch (...) {
        // The row keeps showing what is stored.
    }
}

} // namespace

void TaskActions::toggleDone(const QVariant& record)
{
    if (!record.canConvert<Task>())
        return;
    di::ProviderContainer* container = container_ ? container_ : di::qmlContainerOf(this);
    if (!container)
        return;
    auto detached = toggleQuietly(*container, record.value<Task>());
    (void)detached;
}

const RecordEditing<Task, TaskForm> TaskEditor::editing {
    .read = readingThrough<Task>(tasksRepositoryProvider),
    .write = addingThrough(tasksControllerProvider),
    .formOf = taskFormOf,
    .toStore = taskToStore,
    .remove = removingThrough(tasksControllerProvider),
    .restore = restoringThrough(tasksControllerProvider),
};

} // namespace bervasto

#include "moc_task_editor.cpp"
