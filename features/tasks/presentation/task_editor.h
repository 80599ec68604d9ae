#pragma once

#include "core/di/container.h"
#include "features/common/presentation/record_editor.h"
#include "features/tasks/domain/task.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace bervasto {

// What the task sheet holds: two texts as typed, the priority as its whole number, the due day, the
// reminder lead (one of the task leads) and the star.
struct TaskForm {
    Q_GADGET
    QML_VALUE_TYPE(taskForm)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString notes MEMBER notes)
    Q_PROPERTY(int priority MEMBER priority)
    Q_PROPERTY(int reminderLead MEMBER reminderLead)
    Q_PROPERTY(bool starred MEMBER starred)

public:
    QString title;
    QString notes;
    int priority = int(TaskPriority::normal);
    // Set through the editor's setDue().
    std::optional<QDateTime> due;
    int reminderLead = 0;
    bool starred = false;

    bool operator==(const TaskForm&) const = default;
};

// The form of a stored task; a stored lead that is none of the four task leads becomes the
// morning of the due day.
TaskForm taskFormOf(const Task& task);

// The form of a new task, due on `initialDue` when one is given.
TaskForm newTaskForm(const std::optional<QDateTime>& initialDue);

// Whether the form may be stored: the trimmed title is not empty.
bool taskFormValid(const TaskForm& form);

// The record a save stores: the loaded task (or a new one) with the form's values; id, done mark,
// case and client stay the base's.
Task taskToStore(const std::optional<Task>& loaded, const TaskForm& form);

// The task sheet's editor. In QML, `TaskEditor { recordId: ...; initialDue: ... }`: an existing
// task by id, else a new one (due on `initialDue` when set). Nothing is stored before save().
class TaskEditor : public BERVASTO_RECORD_EDITOR(TaskEditor, Task, TaskForm) {
    Q_OBJECT
    QML_ELEMENT
    // Read when the element is complete, for a new task only.
    Q_PROPERTY(QDateTime initialDue READ initialDue WRITE setInitialDue NOTIFY inputChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY stateChanged)
    // A priority's number that names none is ignored, as is a reminder lead in minutes that is none
    // of the options.
    Q_PROPERTY(bervasto::TaskForm form READ form WRITE setForm NOTIFY formChanged)
    Q_PROPERTY(QVariantList priorityOptions READ priorityOptions CONSTANT)
    // The due day (local midnight) or undefined.
    Q_PROPERTY(QVariant due READ due NOTIFY formChanged)
    // Where the date picker starts: the due day, else today.
    Q_PROPERTY(QDateTime pickerDay READ pickerDay NOTIFY formChanged)
    Q_PROPERTY(QString dueText READ dueText NOTIFY formChanged)
    Q_PROPERTY(QVariantList reminderOptions READ reminderOptions CONSTANT)

public:
    explicit TaskEditor(QObject* parent = nullptr);
    explicit TaskEditor(di::ProviderContainer& container, QObject* parent = nullptr);

    const std::optional<Task>& loadedTask() const { return loaded_; }

    QDateTime initialDue() const { return initialDue_; }
    void setInitialDue(const QDateTime& day);
    QString heading() const;
    QVariantList priorityOptions() const;
    QVariant due() const;
    QDateTime pickerDay() const;
    QString dueText() const;
    QVariantList reminderOptions() const;

    // A picked day becomes the due day; it can be replaced, not cleared.
    Q_INVOKABLE void setDue(const QDateTime& day);
    Q_INVOKABLE void toggleStar() { setField(&TaskForm::starred, !form_.starred); }

protected:
    bool validate() override { return taskFormValid(form_); }

private:
    friend class RecordEditorFlow<TaskEditor, Task, TaskForm>;
    void presetForm(const QString& preset);
    static const RecordEditing<Task, TaskForm> editing;
    TaskForm accepted(TaskForm next) const;

    QDateTime initialDue_;
};

// Ticks tasks done from a list: `TaskActions { id: actions }`, `actions.toggleDone(row.record)`
// with the row's copy. Not awaited; a failure leaves the row as stored.
class TaskActions : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit TaskActions(QObject* parent = nullptr);
    explicit TaskActions(di::ProviderContainer& container, QObject* parent = nullptr);

    Q_INVOKABLE void toggleDone(const QVariant& record);

private:
    di::ProviderContainer* container_ = nullptr;
};

} // namespace bervasto
