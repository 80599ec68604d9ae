/*
 * Checks the session record and its repository against a test database: a new session's defaults
 * and text form, the newest-first order of the live lists, and how a hearing date is stored and
 * read back. Sessions are written through the controller and read back through the repository the
 * controller was built on.
 */
#include "features/sessions/application/sessions_controller.h"
#include "features/sessions/data/sessions_repository.h"

#include "feature_test_support.h"

#include <gtest/gtest.h>

namespace bervasto {
namespace {

using test::localTime;

TEST(SessionTest, CreateGivesAnUndecidedSessionOfTheCase)
{
    const Session s = Session::create(QStringLiteral("c1"), localTime(2024, 5, 12, 9, 30));
    // Each created session gets a random version-4 UUID, so a second create with the same case and
    // date must not reuse it.
    EXPECT_TRUE(test::isUuidV4(s.id));
    EXPECT_NE(Session::create(QStringLiteral("c1"), s.date).id, s.id);
    // The fields in their declaration order: the required columns, then the optional ones.
    EXPECT_EQ(s.toString(),
        QStringLiteral("Session(id: %1, caseId: c1, date: 2024-05-12 09:30:00.000, decision: SessionDecision.none, "
                       "purpose: null, notes: null, nextDate: null, reminderMinutesBefore: null, isStarred: false)")
            .arg(s.id));
}

class SessionsTest : public test::FeatureTest {
protected:
    void SetUp() override
    {
        FeatureTest::SetUp();
        // The controller wraps this same repository, so what a test writes through the controller
        // is what repo's streams then list.
        repo = make<SessionsRepository>();
        controller = std::make_shared<SessionsController>(repo);
    }
    Session add(const QString& caseId, const QDateTime& date, const QString& purpose) const
    {
        // Only purpose is set on top of create's defaults; the caller gets this copy back, which
        // is how a test knows an id to remove later.
        Session s = Session::create(caseId, date).copyWith({ .purpose = purpose });
        test::await(controller->add(s));
        return s;
    }
    static QStringList purposes(const QList<Session>& sessions)
    {
        QStringList out;
        // A session without a purpose lists as an empty string.
        for (const Session& s : sessions)
            out.append(s.purpose.value_or(QString()));
        return out;
    }

    std::shared_ptr<SessionsRepository> repo;
    std::shared_ptr<SessionsController> controller;
};

TEST_F(SessionsTest, LatestHearingFirstForEveryCaseAndForOne)
{
    add(QStringLiteral("c1"), localTime(2024, 1, 10, 9, 0), QStringLiteral("jan"));
    add(QStringLiteral("c1"), localTime(2024, 3, 1, 10, 0), QStringLiteral("march a"));
    add(QStringLiteral("c2"), localTime(2024, 2, 1, 9, 0), QStringLiteral("feb, other case"));
    add(QStringLiteral("c1"), localTime(2024, 3, 1, 10, 0), QStringLiteral("march b"));
    add(QStringLiteral("c1"), localTime(2023, 12, 31, 23, 59), QStringLiteral("december"));
    const Session gone = add(QStringLiteral("c1"), localTime(2025, 1, 1), QStringLiteral("deleted"));
    // This 2025 session would otherwise head both lists, so its absence shows that removed
    // sessions are left out.
    test::await(controller->remove(gone.id));

    const QStringList byCase = purposes(test::firstValue(repo->watchByCase(QStringLiteral("c1"))));
    ASSERT_EQ(byCase.size(), 4);
    // Two hearings at the same time both appear, in no fixed order.
    EXPECT_EQ(QSet<QString>(byCase.begin(), byCase.begin() + 2), (QSet<QString> { "march a", "march b" }));
    EXPECT_EQ(byCase.mid(2), (QStringList { "jan", "december" }));

    const QStringList all = purposes(test::firstValue(repo->watchAll()));
    // After the two tied March hearings, the other case's February hearing falls between March and
    // January by date alone.
    EXPECT_EQ(all.mid(2), (QStringList { "feb, other case", "jan", "december" }));
    EXPECT_EQ(purposes(test::firstValue(repo->watchByCase(QStringLiteral("c2")))), QStringList { "feb, other case" });
    EXPECT_TRUE(test::firstValue(repo->watchByCase(QStringLiteral("no sessions"))).isEmpty());
}

TEST_F(SessionsTest, ADateKeepsItsWholeSecondsAndDropsTheFraction)
{
    const QDateTime precise(QDate(2024, 5, 12), QTime(10, 15, 30, 999), Qt::LocalTime);
    const Session s = add(QStringLiteral("c1"), precise, QStringLiteral("p"));

    EXPECT_EQ(rowOf(database->sessions(), s.id)->date.toSecsSinceEpoch(), precise.toSecsSinceEpoch());
    const Session read = test::firstValue(repo->watchAll()).value(0);
    EXPECT_EQ(read.date, QDateTime(QDate(2024, 5, 12), QTime(10, 15, 30), Qt::LocalTime));
    EXPECT_EQ(read.date.timeSpec(), Qt::LocalTime);
    const auto seconds = test::await(database->directSelect(
        QStringLiteral("SELECT \"date\" FROM \"sessions\" WHERE \"id\" = ?"), { SqlValue(s.id) }));
    // The raw column holds whole seconds: 10:15:30.999 divides down to the same value as 10:15:30,
    // so the fraction is cut off, not rounded up.
    EXPECT_EQ(seconds.value(0).value(QStringLiteral("date")).integer(), precise.toMSecsSinceEpoch() / 1000);
}

} // namespace
} // namespace bervasto
