#include "features/starred/presentation/starred_qml.h"

#include "core/db/enums.h"
#include "core/di/qml/qml_adaptors.h"
#include "core/navigation/screen_registry.h"
#include "core/ui/keep_qml_module.h"
#include "core/util/formats.h"
#include "features/cases/application/cases_controller.h"
#include "features/cases/application/cases_providers.h"
#include "features/cases/presentation/case_list.h"
#include "features/clients/application/clients_controller.h"
#include "features/clients/application/clients_providers.h"
#include "features/clients/domain/client.h"
#include "features/clients/presentation/client_list.h"
#include "features/common/application/fire_and_forget.h"
#include "features/tasks/application/tasks_controller.h"
#include "features/tasks/application/tasks_providers.h"
#include "features/tasks/domain/task.h"

#include <QColor>
#include <QHash>
#include <QQmlEngine>

BERVASTO_KEEP_QML_MODULE(Bervasto_Starred);

namespace bervasto {

namespace {

StarredRow header(const char16_t* text)
{
    StarredRow row;
    row.kind = QStringLiteral("header");
    row.title = QString::fromUtf16(text);
    return row;
}

const di::Provider<QList<StarredRow>> starredRowsProvider { "starredRowsProvider",
    [](di::Ref ref) {
        return starredRows(ref.watch(starredCasesProvider).valueOr({}), ref.watch(starredClientsProvider).valueOr({}),
            ref.watch(starredTasksProvider).valueOr({}), ref.watch(allClientsProvider).valueOr({}));
    } };

template <typename Record, auto& listProvider>
std::optional<Record> findIn(di::ProviderContainer& container, const QString& id)
{
    const auto list = container.read(listProvider);
    if (!list.value)
        return std::nullopt;
    for (const Record& record : *list.value)
        if (record.id == id)
            return record;
    return std::nullopt;
}

} // namespace

QList<StarredRow> starredRows(const RowList<LegalCase>& cases, const RowList<Client>& clients, const QList<Task>& tasks,
    const RowList<Client>& liveClients)
{
    QList<StarredRow> rows;
    if (!cases.isEmpty()) {
        QHash<QString, QString> names;
        for (const Client& c : liveClients)
            names.insert(c.id, c.name);
        rows.append(header(u"الدعاوى"));
        for (const LegalCase& c : cases) {
            StarredRow row;
            row.kind = QStringLiteral("cases");
            row.id = c.id;
            row.title = caseCardTitle(c);
            row.status = enumName(c.status);
            row.courtLabel = label(c.court);
            row.caseTypeLabel = label(c.caseType);
            row.clientName = c.clientId ? names.value(*c.clientId) : QString();
            rows.append(std::move(row));
        }
    }
    if (!clients.isEmpty()) {
        rows.append(header(u"الموكلون"));
        for (const Client& c : clients) {
            StarredRow row;
            row.kind = QStringLiteral("clients");
            row.id = c.id;
            row.title = c.name;
            row.subtitle = c.type == ClientType::company ? QStringLiteral("شركة") : QStringLiteral("فرد");
            row.initial = initialOf(c.name);
            row.avatarColor = QColor::fromRgba(avatarColor(c.name)).name(QColor::HexArgb);
            rows.append(std::move(row));
        }
    }
    if (!tasks.isEmpty()) {
        const ArabicDateFormatter dates;
        rows.append(header(u"المهام"));
        for (const Task& t : tasks) {
            StarredRow row;
            row.kind = QStringLiteral("tasks");
            row.id = t.id;
            row.title = t.title;
            row.subtitle = t.dueAt ? dates.mediumDate(*t.dueAt) : QString();
            row.done = t.done;
            rows.append(std::move(row));
        }
    }
    return rows;
}

std::unique_ptr<di::ListSource> StarredItems::makeSource(di::ProviderContainer& container)
{
    container_ = &container;
    return di::makeListSource(container, starredRowsProvider,
        { { "kind", &StarredRow::kind }, { "recordId", &StarredRow::id }, { "title", &StarredRow::title },
            { "subtitle", &StarredRow::subtitle }, { "status", &StarredRow::status },
            { "courtLabel", &StarredRow::courtLabel }, { "caseTypeLabel", &StarredRow::caseTypeLabel },
            { "clientName", &StarredRow::clientName }, { "initial", &StarredRow::initial },
            { "avatarColor", &StarredRow::avatarColor }, { "done", &StarredRow::done } },
        &StarredRow::key);
}

void StarredItems::unstar(const QString& kind, const QString& id)
{
    if (!container_)
        return;
    try {
        di::ProviderContainer& c = *container_;
        if (kind == u"cases") {
            if (auto found = findIn<LegalCase, starredCasesProvider>(c, id))
                fireAndForget(c.read(casesControllerProvider)->setStarred(*found, false));
        } else if (kind == u"clients") {
            if (auto found = findIn<Client, starredClientsProvider>(c, id))
                fireAndForget(c.read(clientsControllerProvider)->setStarred(*found, false));
        } else if (kind == u"tasks") {
            if (auto found = findIn<Task, starredTasksProvider>(c, id))
                fireAndForget(c.read(tasksControllerProvider)->setStarred(*found, false));
        }
    } catch (...) {
        // The container has ended or a provider failed: nothing to unstar.
    }
}

void setUpStarredFeature(QQmlEngine& engine)
{
    registerModuleScreens(engine, QStringLiteral("Bervasto.Starred"), { QStringLiteral("StarredScreen") });
}

} // namespace bervasto

#include "moc_starred_qml.cpp"
