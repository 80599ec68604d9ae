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

// What the task sheet holds: two texts as typed, the priority, the due day, the reminder lead
// (one of the task leads) and the star.
struct TaskForm {
    QString title;
    QString notes;
    TaskPriority priority = TaskPriority::normal;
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
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY formChanged)
    Q_PROPERTY(QString notes READ notes WRITE setNotes NOTIFY formChanged)
    // TaskPriority as its whole number; a number that names none is ignored.
    Q_PROPERTY(int priority READ priority WRITE setPriority NOTIFY formChanged)
    Q_PROPERTY(QVariantList priorityOptions READ priorityOptions CONSTANT)
    // The due day (local midnight) or undefined.
    Q_PROPERTY(QVariant due READ due NOTIFY formChanged)
    // Where the date picker starts: the due day, else today.
    Q_PROPERTY(QDateTime pickerDay READ pickerDay NOTIFY formChanged)
    Q_PROPERTY(QString dueText READ dueText NOTIFY formChanged)
    // Minutes; a number that is none of the options is ignored.
    Q_PROPERTY(int reminderLead READ reminderLead WRITE setReminderLead NOTIFY formChanged)
    Q_PROPERTY(QVariantList reminderOptions READ reminderOptions CONSTANT)
    Q_PROPERTY(bool starred READ starred WRITE setStarred NOTIFY formChanged)

public:
    explicit TaskEditor(QObject* parent = nullptr);
    explicit TaskEditor(di::ProviderContainer& container, QObject* parent = nullptr);

    const std::optional<Task>& loadedTask() const { return loaded_; }

    QDateTime initialDue() const { return initialDue_; }
    void setInitialDue(const QDateTime& day);
    QString heading() const;
    QString title() const { return form_.title; }
    void setTitle(const QString& v) { change(form_.title, v); }
    QString notes() const { return form_.notes; }
    void setNotes(const QString& v) { change(form_.notes, v); }
    int priority() const { return int(form_.priority); }
    void setPriority(int v) { changeEnum(form_.priority, v); }
    QVariantList priorityOptions() const;
    QVariant due() const;
    QDateTime pickerDay() const;
    QString dueText() const;
    int reminderLead() const { return form_.reminderLead; }
    void setReminderLead(int minutes);
    QVariantList reminderOptions() const;
    bool starred() const { return form_.starred; }
    void setStarred(bool v) { change(form_.starred, v); }

    // A picked day becomes the due day; it can be replaced, not cleared.
    Q_INVOKABLE void setDue(const QDateTime& day);
    Q_INVOKABLE void toggleStar() { setStarred(!form_.starred); }
    // Deletes the task as it was opened; `removed` hands over the undo.
    Q_INVOKABLE void remove() { startRemoveWithUndo(); }

protected:
    bool validate() override { return taskFormValid(form_); }

private:
    friend class RecordEditorFlow<TaskEditor, Task, TaskForm>;
    void presetForm(const QString& preset);
    QCoro::Task<std::optional<Task>> readRecord(QString id);
    static TaskForm formOf(const Task& record) { return taskFormOf(record); }
    Task recordToStore() const { return taskToStore(loaded_, form_); }
    QCoro::Task<void> writeRecord(const Task& record);
    QCoro::Task<void> deleteRecord(const Task& record);
    static QCoro::Task<void> restoreRecord(di::ProviderContainer& container, const Task& record);
    static QString idOf(const Task& record) { return record.id; }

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
