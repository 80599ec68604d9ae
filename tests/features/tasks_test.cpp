/*
 * Exercises tasks through their controller and repository on a test database: a new task's
 * defaults, the order of the full and starred lists, how toggling done works from the caller's
 * copy, how a tick moves a task between the open and done groups, and that commands left unawaited
 * keep a write failure to themselves. Each test adds tasks through the controller and reads them
 * back through repo's live streams or straight from the stored row.
 */
#include "features/tasks/application/tasks_controller.h"
#include "features/tasks/data/tasks_repository.h"

#include "feature_test_support.h"

#include <gtest/gtest.h>

namespace bervasto {
namespace {

using test::localTime;

TEST(TaskTest, CreateGivesAnOpenTaskOfNormalPriority)
{
    const Task t = Task::create(QStringLiteral("اتصال"));
    EXPECT_TRUE(test::isUuidV4(t.id));
    // The spelled-out Task shows create sets only id, title and normal priority, leaving done
    // false.
    EXPECT_EQ(
        t, (Task { .id = t.id, .title = QStringLiteral("اتصال"), .priority = TaskPriority::normal, .done = false }));
}

class TasksTest : public test::FeatureTest {
protected:
    void SetUp() override
    {
        FeatureTest::SetUp();
        repo = make<TasksRepository>();
        controller = std::make_shared<TasksController>(repo);
    }
    Task add(const QString& title, bool done, std::optional<QDateTime> dueAt, bool starred = false) const
    {
        // All the optional fields the ordering tests need are set in one copyWith on top of
        // create's defaults.
        Task t = Task::create(title).copyWith({ .done = done, .dueAt = std::move(dueAt), .isStarred = starred });
        test::await(controller->add(t));
        return t;
    }
    static QStringList titles(const QList<Task>& tasks)
    {
        QStringList out;
        for (const Task& t : tasks)
            out.append(t.title);
        return out;
    }
    // Reads the row itself rather than a stream, so a check sees what was written without waiting
    // for an emission.
    Task stored(const QString& id) const { return TasksRepository::toEntity(rowOf(database->tasks(), id).value()); }

    std::shared_ptr<TasksRepository> repo;
    std::shared_ptr<TasksController> controller;
};

TEST_F(TasksTest, OpenBeforeDoneEachByDueDayWithTheUndatedFirst)
{
    add(QStringLiteral("done, may"), true, localTime(2024, 5, 1));
    add(QStringLiteral("open, june"), false, localTime(2024, 6, 1));
    add(QStringLiteral("done, undated"), true, std::nullopt);
    add(QStringLiteral("open, march"), false, localTime(2024, 3, 1));
    add(QStringLiteral("done, january"), true, localTime(2024, 1, 1));
    add(QStringLiteral("open, undated"), false, std::nullopt, true);
    add(QStringLiteral("open, 1999"), false, localTime(1999, 12, 31), true);
    const Task gone = add(QStringLiteral("deleted"), false, std::nullopt, true);
    // The deleted task is open, undated and starred, so it would lead both lists if removed tasks
    // were not left out.
    test::await(controller->remove(gone.id));

    // Open tasks come before done ones; within each group undated tasks lead, then due dates
    // ascend, so 1999 precedes March.
    EXPECT_EQ(titles(test::firstValue(repo->watchAll())),
        (QStringList { "open, undated", "open, 1999", "open, march", "open, june", "done, undated", "done, january",
            "done, may" }));
    // The starred list keeps the same order and holds only starred tasks.
    EXPECT_EQ(titles(test::firstValue(repo->watchStarred())), (QStringList { "open, undated", "open, 1999" }));
}

TEST_F(TasksTest, ToggleDoneInvertsTheCallersCopyNotTheRow)
{
    const Task read = add(QStringLiteral("t"), false, localTime(2024, 5, 1));
    // toggleDone stores the inverse of the copy it is given, not of the stored row.
    test::await(controller->toggleDone(read));
    EXPECT_TRUE(stored(read.id).done);

    // Two quick ticks of the same displayed copy both store the same value.
    auto first = controller->toggleDone(read);
    auto second = controller->toggleDone(read);
    test::await(std::move(first));
    test::await(std::move(second));
    // Both calls turned the copy's false into true; flipping the stored row twice would have ended
    // back at false.
    EXPECT_EQ(stored(read.id), read.copyWith({ .done = true }));

    // Passing the stored copy, now done, sets done false again, returning the row to exactly what
    // was added.
    test::await(controller->toggleDone(stored(read.id)));
    EXPECT_EQ(stored(read.id), read);
}

TEST_F(TasksTest, TickingMovesATaskBetweenTheGroupsAtTheNextEmission)
{
    const Task a = add(QStringLiteral("a"), false, localTime(2024, 5, 2));
    add(QStringLiteral("b"), false, localTime(2024, 5, 3));
    // The recorder keeps each emission of the live list; the first one is awaited before any
    // change.
    test::Recorder<QList<Task>> all(repo->watchAll());
    ASSERT_TRUE(all.waitForCount(1));
    EXPECT_EQ(titles(*all.last().value), (QStringList { "a", "b" }));

    test::await(controller->toggleDone(a));
    // Ticking a moves it into the done group, after the still-open b even though a is due earlier.
    ASSERT_TRUE(test::spinUntil([&] {
        return all.last().value && titles(*all.last().value) == QStringList { "b", "a" };
    }));
    // A copy marked done flips to open, so a returns ahead of b by due date.
    test::await(controller->toggleDone(a.copyWith({ .done = true })));
    ASSERT_TRUE(test::spinUntil([&] {
        return all.last().value && titles(*all.last().value) == QStringList { "a", "b" };
    }));
}

TEST_F(TasksTest, UnstarringLeavesTheStarredListOnly)
{
    const Task t = add(QStringLiteral("t"), false, std::nullopt, true);
    test::await(controller->setStarred(t, false));

    // Unstarring drops the task from the starred list while it stays in the full list with the
    // flag cleared.
    EXPECT_TRUE(test::firstValue(repo->watchStarred()).isEmpty());
    EXPECT_EQ(test::firstValue(repo->watchAll()), QList { t.copyWith({ .isStarred = false }) });
}

// A tile ticks a task and does not wait: a failing write must not reach the caller or the loop.
TEST_F(TasksTest, FireAndForgetCommandsKeepTheirFailureInTheirTask)
{
    const Task t = add(QStringLiteral("t"), false, std::nullopt, true);
    // Dropping the table makes every later write to tasks fail.
    direct(QStringLiteral("DROP TABLE \"tasks\""));

    EXPECT_NO_THROW({
        controller->toggleDone(t);
        controller->setStarred(t, false);
        // The database answers in the order it was asked: once a statement asked after the two
        // is answered, their failures have come back and gone wherever they go.
        test::await(database->directSelect(QStringLiteral("SELECT 1")));
        QCoreApplication::processEvents();
    });
    // Awaited directly, the same commands do report the failure, so it is kept in the returned
    // task rather than lost.
    EXPECT_FALSE(test::failureOf(controller->toggleDone(t)).isEmpty());
    EXPECT_FALSE(test::failureOf(controller->setStarred(t, false)).isEmpty());
}

} // namespace
} // namespace bervasto
