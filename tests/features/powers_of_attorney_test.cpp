/*
 * Checks power-of-attorney creation defaults and type labels, then stores records through the
 * controller and reads them back through the same repository's per-client watch stream. The
 * fixture gives the controller and the test one shared repository, so anything written through the
 * controller shows up in the reads. `add` waits for each write before the next step starts. The
 * tests cover list order, scoping by client, removal, the stored date and the case id surviving an
 * edit.
 */
#include "features/powers_of_attorney/application/powers_of_attorney_controller.h"
#include "features/powers_of_attorney/data/powers_of_attorney_repository.h"

#include "feature_test_support.h"

#include <gtest/gtest.h>

namespace bervasto {
namespace {

using test::localTime;

TEST(PowerOfAttorneyTest, CreateGivesAGeneralOneOfTheClient)
{
    const PowerOfAttorney p = PowerOfAttorney::create(QStringLiteral("c1"));
    // Copying the generated id into the expected value makes the comparison check every other
    // field. The record must carry only the client and the general type, with all other fields at
    // their defaults.
    EXPECT_EQ(p, (PowerOfAttorney { .id = p.id, .clientId = QStringLiteral("c1"), .type = PoaType::general }));
    EXPECT_TRUE(test::isUuidV4(p.id));
    EXPECT_TRUE(p.toString().startsWith(QStringLiteral("PowerOfAttorney(id: ")));
    EXPECT_EQ(label(PoaType::general), QStringLiteral("عام"));
    EXPECT_EQ(label(PoaType::special), QStringLiteral("خاص"));
}

class PowersOfAttorneyTest : public test::FeatureTest {
protected:
    void SetUp() override
    {
        FeatureTest::SetUp();
        repo = make<PowersOfAttorneyRepository>();
        // The controller gets the same repository the test reads from, so `numbers` and
        // `watchByClient` see its writes.
        controller = std::make_shared<PowersOfAttorneyController>(repo);
    }
    PowerOfAttorney add(const QString& client, std::optional<QDateTime> date, const QString& number) const
    {
        // Passing `std::nullopt` as the date stores an undated record, which is the case the
        // ordering test needs.
        PowerOfAttorney p = PowerOfAttorney::create(client).copyWith({ .number = number, .date = std::move(date) });
        // Waiting here makes each write finish before the next add or read, so order checks see
        // every row.
        test::await(controller->add(p));
        return p;
    }
    QStringList numbers(const QString& client) const
    {
        QStringList out;
        // `firstValue` takes the first list the watch emits. A record with no number shows as an
        // empty string.
        for (const PowerOfAttorney& p : test::firstValue(repo->watchByClient(client)))
            out.append(p.number.value_or(QString()));
        return out;
    }

    std::shared_ptr<PowersOfAttorneyRepository> repo;
    std::shared_ptr<PowersOfAttorneyController> controller;
};

TEST_F(PowersOfAttorneyTest, LatestFirstAndUndatedLast)
{
    add(QStringLiteral("c1"), std::nullopt, QStringLiteral("undated"));
    add(QStringLiteral("c1"), localTime(2020, 1, 5), QStringLiteral("2020"));
    add(QStringLiteral("c1"), localTime(2021, 3, 1), QStringLiteral("2021"));
    add(QStringLiteral("c1"), localTime(1980, 1, 1), QStringLiteral("1980"));
    add(QStringLiteral("c2"), localTime(2022, 1, 1), QStringLiteral("other client"));
    // This record is dated later than every other one for c1, so if deletion did not hold it would
    // head the list.
    const PowerOfAttorney gone = add(QStringLiteral("c1"), localTime(2023, 1, 1), QStringLiteral("deleted"));
    test::await(controller->remove(gone.id));

    // Newest first: 2021, 2020, then 1980. The undated record comes last even though it was added
    // first, and c2's record is kept out.
    EXPECT_EQ(numbers(QStringLiteral("c1")), (QStringList { "2021", "2020", "1980", "undated" }));
    EXPECT_EQ(numbers(QStringLiteral("c2")), QStringList { "other client" });
    // An unknown client gives an empty list, not an error.
    EXPECT_TRUE(numbers(QStringLiteral("nobody")).isEmpty());
}

TEST_F(PowersOfAttorneyTest, TheDateReadsBackAsTheSameLocalDay)
{
    const PowerOfAttorney p = add(QStringLiteral("c1"), localTime(2020, 1, 5), QStringLiteral("1"));
    const QList<PowerOfAttorney> listed = test::firstValue(repo->watchByClient(QStringLiteral("c1")));
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed[0].date->date(), QDate(2020, 1, 5));
    // `localTime(2020, 1, 5)` reads back as midnight on the same local day, not shifted by a
    // time-zone offset.
    EXPECT_EQ(listed[0].date->time(), QTime(0, 0));
    EXPECT_EQ(listed[0], p);
}

TEST_F(PowersOfAttorneyTest, AnEditKeepsTheCaseIdAsRead)
{
    const PowerOfAttorney p
        = PowerOfAttorney::create(QStringLiteral("c1")).copyWith({ .caseId = QStringLiteral("case-9") });
    test::await(controller->add(p));
    const PowerOfAttorney read = test::firstValue(repo->watchByClient(QStringLiteral("c1"))).value(0);

    // Calling `add` again with the read record's id edits that row. `copyWith` changes only the
    // type and notes.
    test::await(controller->add(read.copyWith({ .type = PoaType::special, .notes = QStringLiteral("تعديل") })));

    // `rowOf` reads the stored table directly, so this checks what was written, not what the
    // repository maps back.
    EXPECT_EQ(rowOf(database->powersOfAttorney(), p.id)->caseId, QStringLiteral("case-9"));
}

} // namespace
} // namespace bervasto
