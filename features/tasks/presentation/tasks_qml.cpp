#include "features/tasks/presentation/tasks_qml.h"

#include "core/di/qml/qml_adaptors.h"
#include "core/navigation/screen_registry.h"
#include "core/ui/keep_qml_module.h"
#include "core/util/formats.h"
#include "features/tasks/application/tasks_providers.h"
#include "features/tasks/domain/task.h"
#include "features/tasks/presentation/task_list.h"

#include <QColor>
#include <QQmlEngine>

BERVASTO_KEEP_QML_MODULE(Bervasto_Tasks);

namespace bervasto {

std::unique_ptr<di::ListSource> TasksListModel::makeSource(di::ProviderContainer& container)
{
    return di::makeListSource(container, allTasksProvider,
        { { "taskId", &Task::id }, { "title", &Task::title }, { "dueAt", &Task::dueAt }, { "done", &Task::done },
            { "priority", &Task::priority }, { "isStarred", &Task::isStarred },
            { "dueText",
                [](const Task& t) { return t.dueAt ? ArabicDateFormatter().mediumDate(*t.dueAt) : QString(); } },
            { "chipLabel",
                [](const Task& t) {
                    const auto chip = priorityChipOf(t.priority);
                    return chip ? chip->label : QString();
                } },
            { "chipColor",
                [](const Task& t) {
                    const auto chip = priorityChipOf(t.priority);
                    return chip ? QColor::fromRgba(chip->color).name(QColor::HexArgb) : QString();
                } },
            { "record", [](const Task& t) { return QVariant::fromValue(t); } } },
        &Task::id);
}

void setUpTasksFeature(QQmlEngine& engine)
{
    registerModuleScreens(engine, QStringLiteral("Bervasto.Tasks"), { QStringLiteral("TasksScreen") });
}

} // namespace bervasto

#include "moc_tasks_qml.cpp"
