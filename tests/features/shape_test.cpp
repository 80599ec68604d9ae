// A feature made on the shared shape, as a new one is added: a record, its repository, a controller
// and providers, here over the tasks table. It also covers the shared restore, which only the
// features with an undo publish.

#include "core/util/uuid.h"
#include "features/common/application/controller.h"
#include "features/common/application/feature_providers.h"
#include "features/common/data/repository.h"
#include "features/common/domain/record.h"

#include "feature_test_support.h"

#include <gtest/gtest.h>

namespace bervasto {
// A named namespace: coroutine frames of these types must not have internal linkage.
namespace shape_test {

#define TEST_TODO_FIELDS(F)                                                                                            \
    F(QString, id)                                                                                                     \
    F(QString, title)                                                                                                  \
    F(TaskPriority, priority)                                                                                          \
    F(std::optional<QString>, caseId)                                                                                  \
    F(bool, isStarred)

struct Todo {
    BERVASTO_RECORD(Todo, TEST_TODO_FIELDS)
    static Todo create(QString title)
    {
        return { .id = newUuid(), .title = std::move(title), .priority = TaskPriority::normal };
    }
};

class TodosRepository : public Repository<Todo, TasksTable> {
public:
    using Repository::byId;
    using Repository::deleteById;
    using Repository::Repository;
    using Repository::restore;
    using Repository::upsert;
    Stream<QList<Todo>> watchAll() const { return watchLive({}, { table().title.asc() }); }
    Stream<QList<Todo>> watchByCase(const QString& caseId) const
    {
        return watchLive(table().caseId.equals(caseId), {});
    }
};

class TodosController : public Controller<TodosRepository> {
public:
    using Controller::Controller;
    using Controller::setStarred;
};

const di::Provider<std::shared_ptr<TodosRepository>> todosRepositoryProvider { "todosRepositoryProvider",
    repositoryBuild<TodosRepository> };
const di::Provider<std::shared_ptr<TodosController>> todosControllerProvider { "todosControllerProvider",
    controllerBuild<TodosController, todosRepositoryProvider> };
const di::StreamProvider<QList<Todo>> allTodosProvider { "allTodosProvider",
    listBuild<todosRepositoryProvider, &TodosRepository::watchAll> };
const di::StreamProviderFamily<QList<Todo>, QString> todosByCaseProvider { "todosByCaseProvider",
    listFamilyBuild<todosRepositoryProvider, &TodosRepository::watchByCase> };
// The by-id lookup is a future, not a stream, which is why the test below invalidates it to see a
// change.
const di::FutureProviderFamily<std::optional<Todo>, QString> todoByIdProvider { "todoByIdProvider",
    lookupBuild<todosRepositoryProvider, &TodosRepository::byId> };

class SharedShapeTest : public test::ProviderTest { };

TEST_F(SharedShapeTest, AFeatureOnTheShapeStoresListsAndLooksUp)
{
    const Todo todo = Todo::create(QStringLiteral("call")).copyWith({ .caseId = QStringLiteral("case-1") });
    test::await(container->read(todosControllerProvider)->add(todo));

    EXPECT_EQ(settled(allTodosProvider), QList { todo });
    EXPECT_EQ(settled(todosByCaseProvider(QStringLiteral("case-1"))), QList { todo });
    EXPECT_TRUE(settled(todosByCaseProvider(QStringLiteral("case-2"))).isEmpty());
    EXPECT_EQ(settled(todoByIdProvider(todo.id)), todo);

    test::await(container->read(todosControllerProvider)->setStarred(todo, true));
    // Invalidating makes the next read run the lookup again, so it sees the stored star.
    container->invalidate(todoByIdProvider(todo.id));
    EXPECT_EQ(settled(todoByIdProvider(todo.id)), todo.copyWith({ .isStarred = true }));
}

TEST_F(SharedShapeTest, RestoreBringsADeletedRecordBackUnderAFreshStamp)
{
    const auto repo = container->read(todosRepositoryProvider);
    const Todo todo = Todo::create(QStringLiteral("call"));
    test::await(repo->upsert(todo));
    test::await(repo->deleteById(todo.id));
    // Deleting keeps the row, flagged as deleted, and its updatedAt holds the HLC stamp of the
    // delete.
    const HlcTimestamp deletedAt = HlcTimestamp::parse(rowOf(database->tasks(), todo.id)->updatedAt);
    test::await(repo->upsert(todo)); // a plain store leaves it deleted
    EXPECT_TRUE(rowOf(database->tasks(), todo.id)->isDeleted);

    // Restore, unlike upsert, clears the deleted flag and writes under a newer stamp than the
    // delete's.
    test::await(repo->restore(todo));

    const auto row = rowOf(database->tasks(), todo.id);
    EXPECT_FALSE(row->isDeleted);
    EXPECT_GT(HlcTimestamp::parse(row->updatedAt), deletedAt);
    EXPECT_EQ(TodosRepository::toEntity(*row), todo);
    EXPECT_TRUE(test::spinUntil([&] { return container->read(allTodosProvider).valueOr({}) == QList { todo }; }));
}

TEST(RecordShapeTest, ChangedCopiesEqualityAndHash)
{
    const Todo a = Todo::create(QStringLiteral("a"));
    const Todo b = a.copyWith({ .title = QStringLiteral("b"), .caseId = QStringLiteral("c") });
    EXPECT_EQ(a.title, QStringLiteral("a")); // the original is untouched
    EXPECT_EQ(b, (Todo { a.id, QStringLiteral("b"), TaskPriority::normal, QStringLiteral("c"), false }));
    // absent clears an optional field, whereas a field left out of copyWith keeps its value, as
    // b's other fields show.
    EXPECT_EQ(b.copyWith({ .caseId = absent }).caseId, std::nullopt);
    EXPECT_EQ(b.copyWith({ .caseId = absent }), a.copyWith({ .title = QStringLiteral("b") }));
    EXPECT_NE(a, b);
    // Equal values hash the same even when built by different copyWith chains.
    EXPECT_EQ(qHash(b), qHash(a.copyWith({ .title = QStringLiteral("b"), .caseId = QStringLiteral("c") })));
    EXPECT_NE(qHash(a), qHash(b));
    EXPECT_EQ(b.toString(),
        QStringLiteral("Todo(id: %1, title: b, priority: TaskPriority.normal, caseId: c, isStarred: false)").arg(a.id));
}

} // namespace shape_test
} // namespace bervasto
