/*
 * Checks starredRows, which turns starred cases, clients and tasks into one list of rows, with a
 * header before each group that has rows, and fills case rows with client names looked up in the
 * last list passed in.
 */
#include "features/cases/domain/legal_case.h"
#include "features/clients/domain/client.h"
#include "features/starred/presentation/starred_qml.h"
#include "features/tasks/domain/task.h"

#include <gtest/gtest.h>

namespace bervasto {
namespace {

TEST(StarredRows, GroupsCardsAndTiles)
{
    Client live = Client::create(QStringLiteral("أحمد"));
    // A blank name, which needs a placeholder initial.
    Client company = Client::create(QStringLiteral("  "));
    company.type = ClientType::company;
    LegalCase ofLive = LegalCase::create();
    ofLive.clientId = live.id;
    LegalCase ofGone = LegalCase::create();
    // This id matches no client in the lookup list.
    ofGone.clientId = QStringLiteral("deleted-client");
    Task done = Task::create(QStringLiteral("مذكرة"));
    done.done = true;
    done.dueAt = QDateTime(QDate(2026, 5, 5), QTime(0, 0));
    Task open = Task::create(QStringLiteral("جلسة"));

    const QList<StarredRow> rows = starredRows({ ofLive, ofGone }, { company }, { done, open }, { live, company });
    QStringList kinds;
    for (const StarredRow& r : rows)
        kinds.append(r.kind == u"header" ? QStringLiteral("# ") + r.title : r.kind);
    EXPECT_EQ(
        kinds, QStringList({ "# الدعاوى", "cases", "cases", "# الموكلون", "clients", "# المهام", "tasks", "tasks" }));
    EXPECT_EQ(rows[1].clientName, QStringLiteral("أحمد"));
    EXPECT_TRUE(rows[2].clientName.isEmpty()); // the client is gone: no name
    // The blank company name gets a placeholder initial, and its type stands as the subtitle.
    EXPECT_EQ(rows[4].initial, QStringLiteral("؟"));
    EXPECT_EQ(rows[4].subtitle, QStringLiteral("شركة"));
    EXPECT_TRUE(rows[6].done);
    // The done task's due date appears in its subtitle.
    EXPECT_TRUE(rows[6].subtitle.contains(QStringLiteral("٥"))); // Arabic-Indic digits
    EXPECT_TRUE(rows[7].subtitle.isEmpty());

    // Only tasks: no other header.
    const QList<StarredRow> onlyTasks = starredRows({}, {}, { open }, {});
    ASSERT_EQ(onlyTasks.size(), 2);
    EXPECT_EQ(onlyTasks[0].title, QStringLiteral("المهام"));
    // A client that is only in the lookup list is not starred, so nothing shows, not even a
    // header.
    EXPECT_TRUE(starredRows({}, {}, {}, { live }).isEmpty());
}

} // namespace
} // namespace bervasto
