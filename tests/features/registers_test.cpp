// The office's registers (police reports, process servers) and the undo of a deletion, which tasks
// have as well.

#include "features/police_reports/application/police_reports_controller.h"
#include "features/police_reports/data/police_reports_repository.h"
#include "features/process_servers/application/process_servers_controller.h"
#include "features/process_servers/data/process_servers_repository.h"
#include "features/tasks/application/tasks_controller.h"
#include "features/tasks/data/tasks_repository.h"

#include "feature_test_support.h"

#include <gtest/gtest.h>

namespace bervasto {
namespace {

using test::localTime;

// Pins what PoliceReport::create fills in: a fresh version-4 UUID as id, the given name,
// misdemeanor type, complainant role and under-investigation status. Every field not named in the
// expected value must equal its default.
TEST(PoliceReportTest, CreateGivesAMisdemeanorUnderInvestigation)
{
    const PoliceReport r = PoliceReport::create(QStringLiteral("محضر"));
    EXPECT_TRUE(test::isUuidV4(r.id));
    // The expected record takes its id from the one just made, because the UUID is new on every
    // call and only its form can be checked.
    EXPECT_EQ(r,
        (PoliceReport { .id = r.id,
            .name = QStringLiteral("محضر"),
            .type = ReportType::misdemeanor,
            .role = ReportRole::complainant,
            .status = ReportStatus::underInvestigation }));
    // Only a prefix of toString is compared, up to the role's label. It shows that an enum value
    // prints as its type name, a dot, then its value name.
    EXPECT_TRUE(r.toString().startsWith(
        QStringLiteral("PoliceReport(id: %1, name: محضر, type: ReportType.misdemeanor, role: ").arg(r.id)));
}

TEST(ProcessServerTest, CreateGivesAnEntryWithNothingButItsName)
{
    const ProcessServer p = ProcessServer::create(QStringLiteral("سعيد"));
    EXPECT_TRUE(test::isUuidV4(p.id));
    // Only id and name are set, so every other field of a new process server must compare equal to
    // its default.
    EXPECT_EQ(p, (ProcessServer { .id = p.id, .name = QStringLiteral("سعيد") }));
}

// Fixture holding one controller per register. The base SetUp runs first because the repositories
// come from its make<> helper.
class RegistersTest : public test::FeatureTest {
protected:
    void SetUp() override
    {
        FeatureTest::SetUp();
        reports = std::make_shared<PoliceReportsController>(make<PoliceReportsRepository>());
        servers = std::make_shared<ProcessServersController>(make<ProcessServersRepository>());
    }
    std::shared_ptr<PoliceReportsController> reports;
    std::shared_ptr<ProcessServersController> servers;
};

// Five reports are added out of order, and two of them have no report date.
TEST_F(RegistersTest, ReportsByReportDateNewestFirstWithTheUndatedLast)
{
    const std::vector<std::pair<QString, std::optional<QDateTime>>> added { { "undated a", std::nullopt },
        { "2023", localTime(2023, 4, 1) }, { "undated b", std::nullopt }, { "2024", localTime(2024, 4, 1) },
        { "2022", localTime(2022, 4, 1) } };
    for (const auto& [name, date] : added)
        test::await(reports->add(PoliceReport::create(name).copyWith({ .reportDate = date })));

    QStringList listed;
    // Reads the first emission of the live list stream, taken after every add has been awaited.
    for (const PoliceReport& r : test::firstValue(reports->repository().watchAll()))
        listed.append(r.name);
    ASSERT_EQ(listed.size(), 5);
    // Dated reports lead, newest first. The two undated ones follow in an order the test leaves
    // open, so the tail is compared as a set.
    EXPECT_EQ(listed.mid(0, 3), (QStringList { "2024", "2023", "2022" }));
    EXPECT_EQ(QSet<QString>(listed.begin() + 3, listed.end()), (QSet<QString> { "undated a", "undated b" }));
}

// Names sort by raw UTF-16 value, not by a locale: digits, then uppercase Latin, then lowercase
// Latin, then Arabic. So "Abc" and "Zed" both come before "abc". The Arabic letter with hamza
// (U+0623) is below plain alef (U+0627), which orders the two Arabic names.
TEST_F(RegistersTest, ProcessServersByNameInCodePointOrder)
{
    for (const char* name : { "أحمد", "abc", "Zed", "123", "ابراهيم", "Abc", "zed" })
        test::await(servers->add(ProcessServer::create(QString::fromUtf8(name))));

    QStringList listed;
    for (const ProcessServer& p : test::firstValue(servers->repository().watchAll()))
        listed.append(p.name);
    EXPECT_EQ(listed, (QStringList { "123", "Abc", "Zed", "abc", "zed", "أحمد", "ابراهيم" }));
}

// The shared restore against the plain store, on a deleted row of each feature with an undo.
template <typename C> struct UndoOf;
// Each specialization gives the typed test three things: a record with a non-default field set
// (due date, filing date or court), a one-field edit, and the raw table. With these the restored
// record can be checked field by field.
template <> struct UndoOf<TasksController> {
    using Repository = TasksRepository;
    static Task make() { return Task::create(QStringLiteral("t")).copyWith({ .dueAt = localTime(2024, 1, 1) }); }
    static Task edit(const Task& t) { return t.copyWith({ .title = QStringLiteral("edited") }); }
    static const TasksTable& table(const AppDatabase& db) { return db.tasks(); }
};
template <> struct UndoOf<PoliceReportsController> {
    using Repository = PoliceReportsRepository;
    static PoliceReport make()
    {
        return PoliceReport::create(QStringLiteral("r")).copyWith({ .filingDate = localTime(2024, 1, 1) });
    }
    static PoliceReport edit(const PoliceReport& r) { return r.copyWith({ .name = QStringLiteral("edited") }); }
    static const PoliceReportsTable& table(const AppDatabase& db) { return db.policeReports(); }
};
template <> struct UndoOf<ProcessServersController> {
    using Repository = ProcessServersRepository;
    static ProcessServer make()
    {
        return ProcessServer::create(QStringLiteral("p")).copyWith({ .court = Court::appeal });
    }
    static ProcessServer edit(const ProcessServer& p) { return p.copyWith({ .name = QStringLiteral("edited") }); }
    static const ProcessServersTable& table(const AppDatabase& db) { return db.processServers(); }
};

// Typed fixture. row reads the raw table so that isDeleted, updatedAt and deviceId can be seen,
// which the controller's list does not show.
template <typename C> class UndoTest : public test::FeatureTest {
protected:
    using U = UndoOf<C>;
    void SetUp() override
    {
        FeatureTest::SetUp();
        controller = std::make_shared<C>(make<typename U::Repository>());
    }
    auto row(const QString& id) const { return rowOf(U::table(*database), id); }
    // The row's updated_at text is parsed into a stamp so that two writes can be ordered with
    // greater-than.
    HlcTimestamp stampOf(const QString& id) const { return HlcTimestamp::parse(row(id)->updatedAt); }
    auto listed() const { return test::firstValue(controller->repository().watchAll()); }

    std::shared_ptr<C> controller;
};

using UndoControllers = ::testing::Types<TasksController, PoliceReportsController, ProcessServersController>;
TYPED_TEST_SUITE(UndoTest, UndoControllers);

// Delete, store an edit over the deleted row, then restore. Only the last step may bring the
// record back.
TYPED_TEST(UndoTest, OnlyTheRestoreBringsADeletedRecordBack)
{
    const auto record = UndoOf<TypeParam>::make();
    test::await(this->controller->add(record));
    test::await(this->controller->remove(record.id));
    // Stamp of the deletion, which the restore's write must exceed.
    const HlcTimestamp deletedAt = this->stampOf(record.id);

    test::await(this->controller->add(UndoOf<TypeParam>::edit(record))); // an ordinary store
    // The plain store wrote the edit but left the deleted flag set, so the list stays empty.
    EXPECT_TRUE(this->row(record.id)->isDeleted);
    EXPECT_TRUE(this->listed().isEmpty());

    // Restore is given the record as it was before the deletion, so the edit stored in the
    // meantime is overwritten.
    test::await(this->controller->restore(record));
    EXPECT_FALSE(this->row(record.id)->isDeleted);
    EXPECT_GT(this->stampOf(record.id), deletedAt);
    // The restore's write carries this device's id, like any local store.
    EXPECT_EQ(this->row(record.id)->deviceId, test::kDevice);
    EXPECT_EQ(this->listed(), QList { record }); // its fields as before the deletion
}

} // namespace
} // namespace bervasto
