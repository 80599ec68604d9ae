#pragma once

// The QML elements of Bervasto.Tasks over the tasks' providers. Each finds the provider container
// through the engine's scope when the screen makes it.

#include "core/di/qml/qml_elements.h"

#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace bervasto {

// The live tasks, open before done: rows taskId, title, dueAt, done, priority, isStarred, dueText
// (the medium date, "" without one), chipLabel and chipColor ("" for normal), record (the Task, for
// TaskActions.toggleDone).
class TasksListModel : public bervasto::di::QmlListModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(TasksList)

protected:
    std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& container) override;
};

// Makes Bervasto.Tasks known to the engine.
void setUpTasksFeature(QQmlEngine& engine);

} // namespace bervasto
