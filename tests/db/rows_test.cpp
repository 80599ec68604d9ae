// Rows and companions: storage units, absent / null / value, the integrity check, mapping,
// equality, hash and text forms, and rows the program did not write.
#include "db_test_support.h"

#include <limits>

#include <gmock/gmock.h>

#include <QTimeZone>

namespace bervasto::test {
namespace {

using ::testing::HasSubstr;

// A fresh database is opened for each test. rawRow reads one row by id through plain SQL, without
// the typed mapping, so stored values can be seen as they are.
class RowsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        db = open();
    }
    // Expects exactly one row. When none matches, rows.value(0) returns an empty SqlRow, so a
    // failed expectation still returns something to compare.
    SqlRow rawRow(const QString& table, const QString& id)
    {
        // The table name is placed inside double quotes in the text, while the id is bound as a
        // parameter.
        const auto rows = await(
            db->directSelect(QStringLiteral("SELECT * FROM \"%1\" WHERE id = ?;").arg(table), { SqlValue(id) }));
        EXPECT_EQ(rows.size(), 1);
        return rows.value(0);
    }
    std::shared_ptr<AppDatabase> db;
};

TEST_F(RowsTest, ClientWithOnlyRequiredValuesReadsBackWithNullsAndFalseFlags)
{
    await(db->into(db->clients()).insert(sampleClient(QStringLiteral("c1"), QStringLiteral("Ahmed"))));
    const ClientRow row = await(db->select(db->clients()).getSingle());
    EXPECT_EQ(row.id, QStringLiteral("c1"));
    EXPECT_EQ(row.name, QStringLiteral("Ahmed"));
    EXPECT_EQ(row.type, ClientType::individual);
    EXPECT_FALSE(row.isDeleted);
    EXPECT_FALSE(row.isStarred);
    // Every optional text column left out reads back as no value, not as an empty string.
    for (const auto& field :
        { row.nationalId, row.phone, row.email, row.address, row.notes, row.contactPerson, row.contactPhone })
        EXPECT_FALSE(field.has_value());
    EXPECT_FALSE(row.companyForm.has_value());
    const SqlRow raw = rawRow(QStringLiteral("clients"), QStringLiteral("c1"));
    // The flag is stored as the integer 0 and the enum as its name, and a company form never given
    // is SQL NULL.
    EXPECT_EQ(raw.value("is_deleted"), SqlValue(0));
    EXPECT_EQ(raw.value("type"), SqlValue(QStringLiteral("individual")));
    EXPECT_TRUE(raw.value("company_form").isNull());
}

TEST_F(RowsTest, EnumsAreStoredByNameAndReadBack)
{
    auto client = sampleClient(QStringLiteral("c1"));
    client.companyForm = CompanyForm::llc;
    await(db->into(db->clients()).insert(client));
    // The enum's name is stored as text, not its position, so reordering the enum cannot change
    // stored rows.
    EXPECT_EQ(
        rawRow(QStringLiteral("clients"), QStringLiteral("c1")).value("company_form"), SqlValue(QStringLiteral("llc")));

    // insert takes only named fields. feeAmount and year are left out and read back as none.
    auto c = CasesCompanion::insert({ .id = QStringLiteral("k1"),
        .updatedAt = stamp(1),
        .deviceId = QStringLiteral("d"),
        .court = Court::firstInstance,
        .caseType = CaseType::civilFullGov,
        .clientRole = ClientRole::cassationAppellee,
        .status = CaseStatus::underReview });
    await(db->into(db->cases()).insert(c));
    const SqlRow raw = rawRow(QStringLiteral("cases"), QStringLiteral("k1"));
    EXPECT_EQ(raw.value("court"), SqlValue(QStringLiteral("firstInstance")));
    EXPECT_EQ(raw.value("case_type"), SqlValue(QStringLiteral("civilFullGov")));
    EXPECT_EQ(raw.value("client_role"), SqlValue(QStringLiteral("cassationAppellee")));
    EXPECT_EQ(raw.value("status"), SqlValue(QStringLiteral("underReview")));
    const CaseRow row = await(db->select(db->cases()).getSingle());
    EXPECT_EQ(row.court, Court::firstInstance);
    EXPECT_EQ(row.caseType, CaseType::civilFullGov);
    EXPECT_EQ(row.clientRole, ClientRole::cassationAppellee);
    EXPECT_EQ(row.status, CaseStatus::underReview);
    EXPECT_FALSE(row.feeAmount.has_value());
    EXPECT_FALSE(row.year.has_value());
}

TEST_F(RowsTest, DateTimesKeepWholeSecondsAndReadBackInLocalTime)
{
    // The time has 999 milliseconds, which storage must drop.
    const QDateTime written(QDate(2024, 3, 5), QTime(10, 15, 30, 999));
    const QDateTime beforeEpoch = QDateTime::fromMSecsSinceEpoch(-1500, QTimeZone::utc());
    auto session = SessionsCompanion::insert({ .id = QStringLiteral("s1"),
        .updatedAt = stamp(1),
        .deviceId = QStringLiteral("d"),
        .caseId = QStringLiteral("k1"),
        .date = written,
        .decision = SessionDecision::adjourned,
        .nextDate = beforeEpoch });
    await(db->into(db->sessions()).insert(session));
    const SqlRow raw = rawRow(QStringLiteral("sessions"), QStringLiteral("s1"));
    // Stored as whole seconds since the epoch: the milliseconds divided by 1000, with the 999 ms
    // lost.
    EXPECT_EQ(raw.value("date"), SqlValue(written.toMSecsSinceEpoch() / 1000));
    // The C++ division of -1500 by 1000 gives -1, not -2. That value reads back as -1000 ms.
    EXPECT_EQ(raw.value("next_date"), SqlValue(-1)) << "truncated toward zero";
    EXPECT_EQ(raw.value("decision"), SqlValue(QStringLiteral("adjourned")));
    const SessionRow row = await(db->select(db->sessions()).getSingle());
    // Read back in local time, with the milliseconds gone.
    EXPECT_EQ(row.date, QDateTime(QDate(2024, 3, 5), QTime(10, 15, 30, 0)));
    EXPECT_EQ(row.date.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(row.date.time().msec(), 0);
    EXPECT_EQ(row.nextDate->toMSecsSinceEpoch(), -1000);
}

TEST_F(RowsTest, AmountsKeepNullApartFromZero)
{
    auto none = sampleCase(QStringLiteral("a"));
    auto zero = sampleCase(QStringLiteral("b"));
    // A fee of 0.0 must read back as the value 0, kept apart from case a, which has no fee.
    zero.feeAmount = 0.0;
    // The year is free text and is kept exactly as given, non-Latin characters included.
    zero.year = QStringLiteral("٥٩ ق");
    await(db->into(db->cases()).insert(none));
    await(db->into(db->cases()).insert(zero));
    // Ordering by id puts case a, with no fee, in rows[0] and case b in rows[1].
    const auto rows = await(db->select(db->cases()).orderBy({ db->cases().id.asc() }).get());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_FALSE(rows[0].feeAmount.has_value());
    ASSERT_TRUE(rows[1].feeAmount.has_value());
    EXPECT_EQ(*rows[1].feeAmount, 0.0);
    EXPECT_EQ(rows[1].year, QStringLiteral("٥٩ ق"));
}

TEST_F(RowsTest, AnAmountThatIsNoNumberIsRefusedAndNothingIsStored)
{
    // NaN and both infinities each fail with the same message. The empty read at the end shows
    // none of them was written, even by insert-or-update.
    for (const double amount : { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
             -std::numeric_limits<double>::infinity() }) {
        auto c = sampleCase(QStringLiteral("a"));
        c.feeAmount = amount;
        EXPECT_EQ(failureOf(db->into(db->cases()).insertOnConflictUpdate(c)),
            QStringLiteral("A number to be stored must be finite"))
            << amount;
    }
    EXPECT_TRUE(await(db->select(db->cases()).get()).isEmpty());
}

TEST_F(RowsTest, ADateTimeWithNoInstantIsRefusedAndNothingIsStored)
{
    // As QDateTime(day, 00:00) is on a day whose clocks skip midnight: written as NULL, the date
    // would be gone without a word.
    const auto session = [](const QString& id, QDateTime date, const std::optional<QDateTime>& next) {
        return SessionsCompanion::insert({ .id = id,
            .updatedAt = stamp(1),
            .deviceId = QStringLiteral("d"),
            .caseId = QStringLiteral("k1"),
            .date = std::move(date),
            .decision = SessionDecision::none,
            .nextDate = next });
    };
    const QDateTime valid(QDate(2024, 3, 5), QTime(10, 0));
    // An invalid QDateTime is refused both in the required date and in the optional nextDate.
    for (const auto& row :
        { session(QStringLiteral("s1"), QDateTime(), std::nullopt), session(QStringLiteral("s2"), valid, QDateTime()) })
        EXPECT_EQ(failureOf(db->into(db->sessions()).insertOnConflictUpdate(row)),
            QStringLiteral("A date-time to be stored must be valid"));
    EXPECT_TRUE(await(db->select(db->sessions()).get()).isEmpty());
    // std::nullopt is not an invalid date-time, so s3 is accepted.
    await(db->into(db->sessions()).insert(session(QStringLiteral("s3"), valid, std::nullopt)));
    EXPECT_TRUE(rawRow(QStringLiteral("sessions"), QStringLiteral("s3")).value("next_date").isNull())
        << "an absent date is still NULL";
}

TEST_F(RowsTest, TextIsStoredAsValidUtf8AndALoneSurrogateCostsOnlyItself)
{
    // A lone surrogate (as a cut paste can leave) becomes U+FFFD; the character after it stays.
    struct Case {
        QString stored;
        QString readBack;
    };
    // 0xD83D is a high and 0xDE00 a low surrogate; only together do they form one valid character.
    const QChar high(char16_t(0xD83D));
    const QChar low(char16_t(0xDE00));
    const QString smiley = QString(high) + low;
    // A surrogate with no partner is replaced wherever it stands, at the end of the text too. In
    // the fourth case, the first high surrogate has no low one after it and becomes U+FFFD, while
    // the pair that follows stays whole.
    const Case cases[] = {
        { QStringLiteral("أ") + high + QStringLiteral("ب"), QStringLiteral("أ\uFFFDب") },
        { QStringLiteral("أ") + low + QStringLiteral("ب"), QStringLiteral("أ\uFFFDب") },
        { QStringLiteral("ب") + high, QStringLiteral("ب\uFFFD") },
        { QString(high) + high + low, QStringLiteral("\uFFFD") + smiley },
        { smiley + QStringLiteral(" نص"), smiley + QStringLiteral(" نص") },
    };
    // n is incremented before it is printed, so a failure names its case counting from 1.
    int n = 0;
    for (const Case& c : cases) {
        const QString id = QString::number(n++);
        await(db->into(db->clients()).insert(sampleClient(id, c.stored)));
        EXPECT_EQ(await(db->select(db->clients()).where(db->clients().id.equals(id)).getSingle()).name, c.readBack)
            << n;
    }
}

TEST_F(RowsTest, BytesStayBytesAndAnEmptyArrayIsNeverNull)
{
    // The content holds a zero byte, so it must be built with its length of 4 given explicitly.
    const QByteArray content("\x00\x01\xff\x7f", 4);
    // Three inputs: the content, a null array and an empty non-null one. Their ids come out as 4e,
    // 0n and 0e, so each gets its own row.
    for (const QByteArray& bytes : { content, QByteArray(), QByteArray("") }) {
        const QString id = QString::number(bytes.size()) + (bytes.isNull() ? QStringLiteral("n") : QStringLiteral("e"));
        auto doc = DocumentsCompanion::insert({ .id = id,
            .updatedAt = stamp(1),
            .deviceId = QStringLiteral("d"),
            .caseId = QStringLiteral("k1"),
            .fileName = QStringLiteral("a.pdf"),
            .sizeBytes = 999,
            .bytes = bytes,
            .addedAt = QDateTime::fromSecsSinceEpoch(100) });
        await(db->into(db->documents()).insert(doc));
        const auto typeOf
            = await(db->directSelect(QStringLiteral("SELECT typeof(bytes) FROM documents WHERE id = ?;"), { id }));
        // Even the null array is stored as an empty blob, not as SQL NULL.
        EXPECT_EQ(typeOf[0].first(), SqlValue(QStringLiteral("blob")));
        const DocumentRow row = await(db->select(db->documents()).where(db->documents().id.equals(id)).getSingle());
        EXPECT_EQ(row.bytes, bytes);
        // Reads back as non-null even when a null array was written.
        EXPECT_FALSE(row.bytes.isNull());
        // sizeBytes is given as 999 while the bytes are 0 to 4 long; nothing recomputes it.
        EXPECT_EQ(row.sizeBytes, 999) << "the size is kept as given";
        EXPECT_FALSE(row.mimeType.has_value());
    }
}

TEST_F(RowsTest, CompanionValuesAbsentNullOrPresent)
{
    await(db->into(db->clients()).insert(sampleClient(QStringLiteral("c1"))));
    // An update companion starts with every field absent; only phone and email are set here.
    auto edit = ClientsCompanion();
    edit.phone = QStringLiteral("0100");
    edit.email = QStringLiteral("a@b");
    await(db->update(db->clients()).where(db->clients().id.equals(QStringLiteral("c1"))).write(edit));

    ClientsCompanion clear;
    clear.phone = std::nullopt; // present, null: writes NULL
    // email absent: kept
    const qint64 changed = await(db->update(db->clients()).write(clear));
    // With no where clause, the update covers every row; the single row gives 1 change.
    EXPECT_EQ(changed, 1);
    const ClientRow row = await(db->select(db->clients()).getSingle());
    EXPECT_FALSE(row.phone.has_value());
    EXPECT_EQ(row.email, QStringLiteral("a@b"));
    EXPECT_EQ(row.name, QStringLiteral("client"));

    // A default Value is absent. Built from nullopt or an empty optional, it is present but null.
    // Built from a value, it holds that value.
    EXPECT_FALSE(Value<QString>().present());
    EXPECT_TRUE(Value<QString>(std::nullopt).isNull());
    EXPECT_TRUE(Value<QString>(std::optional<QString>()).isNull());
    EXPECT_TRUE(Value<QString>(std::optional<QString>(QStringLiteral("x"))).hasValue());
    // Only present fields become columns: the absent email is left out, and the null phone becomes
    // a NULL SqlValue.
    EXPECT_EQ(clear.toColumns(), (QList<std::pair<QString, SqlValue>> { { QStringLiteral("phone"), SqlValue() } }));
}

TEST_F(RowsTest, InsertOrUpdateOfASoftDeletedRowKeepsItDeleted)
{
    auto table = db->clients();
    await(db->into(table).insertOnConflictUpdate(sampleClient(QStringLiteral("c1"), QStringLiteral("old"))));
    // softDelete returns the number of rows it changed.
    EXPECT_EQ(await(db->softDelete(table, QStringLiteral("c1"), stamp(2000), QStringLiteral("dev-b"))), 1);

    auto again = sampleClient(QStringLiteral("c1"), QStringLiteral("new"));
    again.updatedAt = stamp(3000);
    // The conflict update takes the new name and stamp but leaves is_deleted alone, since insert
    // companions never carry it.
    await(db->into(table).insertOnConflictUpdate(again));
    const ClientRow row = await(db->select(table).getSingle());
    EXPECT_TRUE(row.isDeleted);
    EXPECT_EQ(row.name, QStringLiteral("new"));
    EXPECT_EQ(row.updatedAt, stamp(3000));
    // dev-a comes from sampleClient and replaces the dev-b written by the soft delete.
    EXPECT_EQ(row.deviceId, QStringLiteral("dev-a"));
    // A filter on isDeleted false finds nothing, so lists that hide deleted rows still hide this
    // one.
    EXPECT_TRUE(await(db->select(table).where(table.isDeleted.equals(false)).get()).isEmpty());

    // Only a companion that says so clears the flag.
    ClientsCompanion restore;
    // Only a present false, not an absent field, clears the flag.
    restore.isDeleted = false;
    await(db->update(table).where(table.id.equals(QStringLiteral("c1"))).write(restore));
    EXPECT_FALSE(await(db->select(table).getSingle()).isDeleted);
}

TEST_F(RowsTest, InsertOrUpdateLeavesAbsentColumnsAlone)
{
    auto first = sampleClient(QStringLiteral("c1"));
    first.notes = QStringLiteral("keep me");
    first.isStarred = true;
    await(db->into(db->clients()).insertOnConflictUpdate(first));
    auto second = sampleClient(QStringLiteral("c1"), QStringLiteral("renamed"));
    // The second companion carries no notes and no isStarred, so the conflict update keeps the
    // earlier values of both.
    await(db->into(db->clients()).insertOnConflictUpdate(second));
    const ClientRow row = await(db->select(db->clients()).getSingle());
    EXPECT_EQ(row.name, QStringLiteral("renamed"));
    EXPECT_EQ(row.notes, QStringLiteral("keep me"));
    EXPECT_TRUE(row.isStarred);
}

TEST_F(RowsTest, SecondPlainInsertWithTheSameIdIsRefused)
{
    await(db->into(db->clients()).insert(sampleClient(QStringLiteral("c1"))));
    const QString failure = failureOf(db->into(db->clients()).insert(sampleClient(QStringLiteral("c1"))));
    // This message is SQLite's own unique-constraint text, naming the table and the column.
    EXPECT_EQ(failure, QStringLiteral("UNIQUE constraint failed: clients.id"));
}

TEST_F(RowsTest, SoftDeleteOfByteTablesEmptiesTheBytes)
{
    auto attachment = CompanyDocAttachmentsCompanion::insert({ .id = QStringLiteral("a1"),
        .updatedAt = stamp(1),
        .deviceId = QStringLiteral("d"),
        .companyDocId = QStringLiteral("p1"),
        .fileName = QStringLiteral("scan.png"),
        .sizeBytes = 3,
        .bytes = QByteArray("abc"),
        .addedAt = QDateTime::fromSecsSinceEpoch(5) });
    await(db->into(db->companyDocAttachments()).insert(attachment));
    // On a table with bytes, soft delete also empties the bytes and sets size_bytes to 0, while
    // file_name stays.
    await(db->softDelete(db->companyDocAttachments(), QStringLiteral("a1"), stamp(2), QStringLiteral("d2")));
    const SqlRow raw = rawRow(QStringLiteral("company_doc_attachments"), QStringLiteral("a1"));
    // The bytes become an empty blob, not NULL.
    EXPECT_EQ(raw.value("bytes"), SqlValue(QByteArray("")));
    EXPECT_EQ(raw.value("size_bytes"), SqlValue(0));
    EXPECT_EQ(raw.value("is_deleted"), SqlValue(1));
    EXPECT_EQ(raw.value("updated_at"), SqlValue(stamp(2)));
    EXPECT_EQ(raw.value("device_id"), SqlValue(QStringLiteral("d2")));
    EXPECT_EQ(raw.value("file_name"), SqlValue(QStringLiteral("scan.png")));

    // The companion by itself shows the same rule: soft delete of documents carries empty bytes
    // and a size of 0.
    const auto docDelete = DocumentsCompanion::softDelete(stamp(3), QStringLiteral("d"));
    EXPECT_TRUE(docDelete.bytes.hasValue());
    EXPECT_TRUE(docDelete.bytes.value().isEmpty());
    EXPECT_EQ(docDelete.sizeBytes.value(), 0);
    const auto caseDelete = CasesCompanion::softDelete(stamp(3), QStringLiteral("d"));
    // Cases have no bytes, so their soft delete carries only three columns.
    EXPECT_EQ(caseDelete.toColumns().size(), 3);
}

// One case per table. check runs the table's validateIntegrity on a fixed companion, and
// missingWhenInserting lists the reported fields, in order, for an insert.
struct IntegrityCase {
    const char* name;
    std::function<IntegrityReport(bool isInserting)> check;
    QStringList missingWhenInserting;
};

class IntegrityTest : public ::testing::TestWithParam<IntegrityCase> { };

// Every reported field carries the same reason. With inserting false, the same companion is valid,
// so absent required fields count only on insert.
TEST_P(IntegrityTest, ReportsMissingFieldsOnlyWhenInserting)
{
    const IntegrityCase& c = GetParam();
    QStringList fields;
    const IntegrityReport report = c.check(true);
    for (const IntegrityIssue& issue : report.issues()) {
        fields.append(issue.field);
        EXPECT_EQ(issue.reason, QStringLiteral("value is required but absent"));
    }
    EXPECT_EQ(fields, c.missingWhenInserting);
    EXPECT_TRUE(c.check(false).isValid());
}

// The companion is captured by value, so the check can run twice, once inserting and once not.
template <typename Table> std::function<IntegrityReport(bool)> checkOf(typename Table::Companion companion)
{
    return [companion](bool inserting) { return Table::validateIntegrity(companion, inserting); };
}

// A client companion with every required field except name, so name is the only field reported.
ClientsCompanion clientWithout()
{
    ClientsCompanion c;
    c.id = QStringLiteral("x");
    c.updatedAt = QStringLiteral("1:0:d");
    c.deviceId = QStringLiteral("d");
    c.type = ClientType::company;
    return c;
}

// Empty companions report id, updatedAt and deviceId first, then the table's own required fields.
// Enum columns are not examined, as the cases entry shows. The last argument names each instance
// after its name field.
INSTANTIATE_TEST_SUITE_P(Tables, IntegrityTest,
    ::testing::Values(IntegrityCase { "clients_without_name", checkOf<ClientsTable>(clientWithout()), { "name" } },
        IntegrityCase { "clients_empty", checkOf<ClientsTable>({}), { "id", "updatedAt", "deviceId", "name" } },
        IntegrityCase { "cases_empty_enums_not_examined", checkOf<CasesTable>({}), { "id", "updatedAt", "deviceId" } },
        IntegrityCase { "sessions", checkOf<SessionsTable>({}), { "id", "updatedAt", "deviceId", "caseId", "date" } },
        IntegrityCase { "tasks", checkOf<TasksTable>({}), { "id", "updatedAt", "deviceId", "title" } },
        IntegrityCase { "expenses", checkOf<ExpensesTable>({}), { "id", "updatedAt", "deviceId", "caseId", "amount" } },
        IntegrityCase {
            "process_servers", checkOf<ProcessServersTable>({}), { "id", "updatedAt", "deviceId", "name" } },
        IntegrityCase { "documents", checkOf<DocumentsTable>({}),
            { "id", "updatedAt", "deviceId", "caseId", "fileName", "sizeBytes", "bytes", "addedAt" } },
        IntegrityCase { "payments", checkOf<PaymentsTable>({}), { "id", "updatedAt", "deviceId", "caseId", "amount" } },
        IntegrityCase {
            "powers_of_attorney", checkOf<PowersOfAttorneyTable>({}), { "id", "updatedAt", "deviceId", "clientId" } },
        IntegrityCase { "police_reports", checkOf<PoliceReportsTable>({}), { "id", "updatedAt", "deviceId", "name" } },
        IntegrityCase {
            "company_documents", checkOf<CompanyDocumentsTable>({}), { "id", "updatedAt", "deviceId", "clientId" } },
        IntegrityCase { "company_doc_attachments", checkOf<CompanyDocAttachmentsTable>({}),
            { "id", "updatedAt", "deviceId", "companyDocId", "fileName", "sizeBytes", "bytes", "addedAt" } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RowsTest, PresentNullInANotNullColumnIsRefusedBeforeAnySql)
{
    auto client = sampleClient(QStringLiteral("c1"));
    // A present null, unlike an absent field, is refused even when the check is not for an insert.
    client.name = std::nullopt;
    const IntegrityReport report = ClientsTable::validateIntegrity(client, false);
    ASSERT_EQ(report.issues().size(), 1);
    EXPECT_EQ(
        report.issues()[0], (IntegrityIssue { QStringLiteral("name"), QStringLiteral("column is not nullable") }));
    // insert runs the same check and wraps the issue as invalid data for the table; no SQL runs
    // and no row is written.
    EXPECT_EQ(failureOf(db->into(db->clients()).insert(client)),
        QStringLiteral("Invalid data for \"clients\": name: column is not nullable"));
    EXPECT_TRUE(await(db->select(db->clients()).get()).isEmpty());
}

TEST_F(RowsTest, MissingEnumIsLeftToTheNotNullConstraint)
{
    CasesCompanion c;
    c.id = QStringLiteral("k");
    c.updatedAt = stamp(1);
    c.deviceId = QStringLiteral("d");
    // validateIntegrity does not examine enums, so the insert reaches SQL and fails on the NOT
    // NULL enum column court.
    EXPECT_TRUE(CasesTable::validateIntegrity(c, true).isValid());
    EXPECT_EQ(failureOf(db->into(db->cases()).insert(c)), QStringLiteral("NOT NULL constraint failed: cases.court"));
    PoliceReportsCompanion p;
    p.id = QStringLiteral("p");
    p.updatedAt = stamp(1);
    p.deviceId = QStringLiteral("d");
    p.name = QStringLiteral("n");
    p.type = ReportType::misdemeanor;
    p.role = ReportRole::complainant;
    // Type and role are given but status is not, and the SQL constraint names status.
    EXPECT_TRUE(PoliceReportsTable::validateIntegrity(p, true).isValid());
    EXPECT_EQ(failureOf(db->into(db->policeReports()).insert(p)),
        QStringLiteral("NOT NULL constraint failed: police_reports.status"));
}

TEST_F(RowsTest, BooleanChecksRefuseOtherNumbersFromDirectStatements)
{
    await(db->into(db->clients()).insert(sampleClient(QStringLiteral("c1"))));
    // A CHECK on the boolean column refuses 2 even when it comes through a direct statement that
    // skips the typed layer.
    EXPECT_THAT(failureOf(db->directStatement(QStringLiteral("UPDATE clients SET is_starred = ?;"), { SqlValue(2) }))
                    .toStdString(),
        HasSubstr("CHECK constraint failed"));
}

// One stored value the program would never write: the table and column to damage, the value put
// there, and the error expected when that row is read.
struct BadData {
    const char* name;
    const char* table;
    const char* column;
    SqlValue value;
    const char* error;
};

class BadStoredDataTest : public DbTest, public ::testing::WithParamInterface<BadData> { };

// Rows written outside the program: a list leaves the row out and shows the others (watched or
// read once, in any order), a read of that one row fails with a clear error, nothing crashes, and
// the other tables still read.
TEST_P(BadStoredDataTest, LeavesTheRowOutOfListsAndFailsItsOwnRead)
{
    const BadData& bad = GetParam();
    auto db = open();
    // One sound row is written in each of the three tables the cases may damage, so every table
    // has a row whose columns can be copied.
    await(db->into(db->cases()).insert(sampleCase(QStringLiteral("k1"))));
    auto server = ProcessServersCompanion::insert({ .id = QStringLiteral("p1"),
        .updatedAt = stamp(1),
        .deviceId = QStringLiteral("d"),
        .name = QStringLiteral("n") });
    await(db->into(db->processServers()).insert(server));
    auto task = TasksCompanion::insert({ .id = QStringLiteral("t1"),
        .updatedAt = stamp(1),
        .deviceId = QStringLiteral("d"),
        .title = QStringLiteral("t"),
        .priority = TaskPriority::high });
    await(db->into(db->tasks()).insert(task));
    // A file written elsewhere: rebuild the table without NOT NULL so the bad value fits, with a
    // sound row on each side of the bad one.
    const QString table = QString::fromLatin1(bad.table);
    // The damaged row takes the id of the row written above for its table.
    const QString badId = table == u"cases" ? QStringLiteral("k1")
        : table == u"tasks"                 ? QStringLiteral("t1")
                                            : QStringLiteral("p1");
    // This existing row supplies the column names and the sound values copied into the rebuilt
    // rows.
    const auto rows = await(db->directSelect(QStringLiteral("SELECT * FROM \"%1\";").arg(table)));
    // The table is dropped and recreated in one transaction with bare column names and no types,
    // so no NOT NULL or CHECK can stop the bad value.
    await(db->transaction([table, rows, bad, badId](Transaction& tx) {
        tx.directStatement(QStringLiteral("DROP TABLE \"%1\";").arg(table));
        QString columns;
        for (const QString& c : rows[0].keys())
            columns += (columns.isEmpty() ? QString() : QStringLiteral(", ")) + quoteIdentifier(c);
        tx.directStatement(QStringLiteral("CREATE TABLE \"%1\" (%2);").arg(table, columns));
        // Ids a and z sort before and after k1, t1 and p1, so the damaged row lies between two
        // sound ones.
        for (const QString& id : { QStringLiteral("a"), badId, QStringLiteral("z") }) {
            QString marks;
            QList<SqlValue> args;
            for (auto it = rows[0].begin(); it != rows[0].end(); ++it) {
                marks += marks.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
                if (it.key() == u"id")
                    args.append(SqlValue(id));
                else
                    args.append(it.key() == QLatin1StringView(bad.column) && id == badId ? bad.value : it.value());
            }
            tx.directStatement(QStringLiteral("INSERT INTO \"%1\" VALUES (%2);").arg(table, marks), args);
        }
    }));

    const auto ids = [](const auto& list) {
        QStringList out;
        for (const auto& row : list)
            out.append(row.id);
        return out;
    };
    const QStringList sound { QStringLiteral("a"), QStringLiteral("z") };
    QString failure;
    if (table == u"cases") {
        const CasesTable& t = db->cases();
        EXPECT_EQ(ids(await(db->select(t).get())), sound);
        // Descending order leaves the row out too, so skipping it does not depend on where it
        // falls.
        EXPECT_EQ(ids(await(db->select(t).orderBy({ t.id.desc() }).get())), QStringList({ "z", "a" }));
        // A watched list also leaves the row out: its first emission must be a value, not an
        // error.
        Recorder<RowList<CaseRow>> watched(db->select(t).orderBy({ t.id.asc() }).watchRows());
        ASSERT_TRUE(watched.waitForCount(1));
        ASSERT_TRUE(watched.last().value) << watched.last().error.toStdString();
        EXPECT_EQ(ids(*watched.last().value), sound);
        failure = failureOf(db->select(t).where(t.id.equals(badId)).getSingle());
    } else if (table == u"process_servers") {
        const ProcessServersTable& t = db->processServers();
        EXPECT_EQ(ids(await(db->select(t).get())), sound);
        // getSingleOrNull also fails here rather than returning null.
        failure = failureOf(db->select(t).where(t.id.equals(badId)).getSingleOrNull());
    } else {
        const TasksTable& t = db->tasks();
        EXPECT_EQ(ids(await(db->select(t).orderBy({ t.id.asc() }).get())), sound);
        failure = failureOf(db->select(t).where(t.id.equals(badId)).getSingle());
    }
    EXPECT_EQ(failure, QString::fromUtf8(bad.error));
    // clients holds no rows in this test; what matters is that the read succeeds.
    EXPECT_EQ(await(db->select(db->clients()).get()).size(), 0) << "other tables still read";
}

// court is required in cases but nullable in process_servers. An unknown name fails in both, while
// a NULL fails only in the required column.
INSTANTIATE_TEST_SUITE_P(Cases, BadStoredDataTest,
    ::testing::Values(BadData { "unknown_enum_name", "cases", "court", SqlValue(QStringLiteral("Partial")),
                          "No enum value with that name" },
        BadData { "null_in_required_enum", "cases", "status", SqlValue(),
            "Missing value in the NOT NULL column \"status\" of \"cases\"" },
        BadData { "null_in_required_text", "tasks", "title", SqlValue(),
            "Missing value in the NOT NULL column \"title\" of \"tasks\"" },
        BadData { "text_in_boolean", "tasks", "done", SqlValue(QStringLiteral("yes")),
            "A stored value of the wrong type in the INTEGER column \"done\" of \"tasks\"" },
        BadData { "unknown_nullable_enum", "process_servers", "court", SqlValue(QStringLiteral("nowhere")),
            "No enum value with that name" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RowsTest, NullInANullableEnumReadsAsNone)
{
    auto server = ProcessServersCompanion::insert({ .id = QStringLiteral("p1"),
        .updatedAt = stamp(1),
        .deviceId = QStringLiteral("d"),
        .name = QStringLiteral("n") });
    // court is made present and null, so NULL is written rather than the column being left out.
    server.court = std::nullopt;
    await(db->into(db->processServers()).insert(server));
    auto other = ProcessServersCompanion::insert({ .id = QStringLiteral("p2"),
        .updatedAt = stamp(1),
        .deviceId = QStringLiteral("d"),
        .name = QStringLiteral("m"),
        .court = Court::family });
    await(db->into(db->processServers()).insert(other));
    EXPECT_TRUE(rawRow(QStringLiteral("process_servers"), QStringLiteral("p1")).value("court").isNull());
    EXPECT_EQ(rawRow(QStringLiteral("process_servers"), QStringLiteral("p2")).value("court"),
        SqlValue(QStringLiteral("family")));
    const auto rows = await(db->select(db->processServers()).orderBy({ db->processServers().id.asc() }).get());
    EXPECT_FALSE(rows[0].court.has_value());
    EXPECT_EQ(rows[1].court, Court::family);
    // Optional columns never given all read back as none.
    for (const auto& field : { rows[0].area, rows[0].phone, rows[0].documentType, rows[0].notes })
        EXPECT_FALSE(field.has_value());
    EXPECT_FALSE(rows[0].fee.has_value());
    EXPECT_FALSE(rows[0].deliveryDate.has_value());
}

TEST(RowTypesTest, EqualityAndHashFollowEveryFieldAndByteContents)
{
    ClientRow a { .id = "c", .updatedAt = "1:0:d", .deviceId = "d", .name = "n", .type = ClientType::company };
    ClientRow b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // Changing one field changes both the equality and the hash.
    b.updatedAt = "2:0:d";
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));

    QByteArray first("\x01\x02\x03", 3);
    QByteArray second(first.constData(), first.size()); // a distinct array, equal contents
    DocumentRow d1 { .id = "x", .bytes = first };
    DocumentRow d2 { .id = "x", .bytes = second };
    // The two buffers are distinct, so equality and hash must go by the bytes' contents, not by
    // their address.
    EXPECT_NE(first.constData(), second.constData());
    EXPECT_EQ(d1, d2);
    EXPECT_EQ(qHash(d1), qHash(d2));
    // Changing a single byte breaks equality.
    d2.bytes[1] = 9;
    EXPECT_NE(d1, d2);
}

TEST(RowTypesTest, TextForms)
{
    const CompanyDocAttachmentRow row { .id = "a",
        .updatedAt = "1:0:d",
        .deviceId = "d",
        .isStarred = true,
        .companyDocId = "p",
        .fileName = "f",
        .sizeBytes = 3,
        .bytes = QByteArray("\x01\x02\x03", 3),
        .addedAt = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)) };
    // Every field is listed in declaration order. Unset optionals print as null, isDeleted prints
    // as false, bytes as a list of decimal numbers, and date-times with milliseconds.
    EXPECT_EQ(row.toString(),
        QStringLiteral("CompanyDocAttachmentRow(id: a, updatedAt: 1:0:d, deviceId: d, isDeleted: false, "
                       "isStarred: true, companyDocId: p, attachmentNumber: null, date: null, validFrom: null, "
                       "validTo: null, fileName: f, mimeType: null, sizeBytes: 3, bytes: [1, 2, 3], addedAt: "
                       "2024-01-02 03:04:05.000)"));
    const CaseRow c { .id = "k", .court = Court::partial, .feeAmount = 1500.0 };
    // Enums print as type.name, and a whole double keeps one decimal place.
    EXPECT_THAT(c.toString().toStdString(), HasSubstr("court: Court.partial"));
    EXPECT_THAT(c.toString().toStdString(), HasSubstr("feeAmount: 1500.0)"));

    auto poa = PowersOfAttorneyCompanion::insert(
        { .id = "p", .updatedAt = "1:0:d", .deviceId = "d", .clientId = "c", .type = PoaType::special });
    // caseId made present and null prints Value(null). Fields never set print Value.absent(),
    // rowid included.
    poa.caseId = std::nullopt;
    EXPECT_EQ(poa.toString(),
        QStringLiteral("PowersOfAttorneyCompanion(id: Value(p), updatedAt: Value(1:0:d), deviceId: Value(d), "
                       "isDeleted: Value.absent(), isStarred: Value.absent(), clientId: Value(c), number: "
                       "Value.absent(), date: Value.absent(), type: Value(PoaType.special), notaryOffice: "
                       "Value.absent(), caseId: Value(null), notes: Value.absent(), rowid: Value.absent())"));
    const auto payment
        = PaymentsCompanion::insert({ .id = "p", .updatedAt = "u", .deviceId = "d", .caseId = "k", .amount = 2.5 });
    EXPECT_EQ(payment.toString(),
        QStringLiteral("PaymentsCompanion(id: Value(p), updatedAt: Value(u), deviceId: Value(d), isDeleted: "
                       "Value.absent(), isStarred: Value.absent(), caseId: Value(k), amount: Value(2.5), date: "
                       "Value.absent(), note: Value.absent(), rowid: Value.absent())"));
}

TEST(RowTypesTest, InsertNeverCarriesIsDeleted)
{
    const auto task = TasksCompanion::insert({ .id = "t",
        .updatedAt = "u",
        .deviceId = "d",
        .isStarred = true,
        .title = "x",
        .priority = TaskPriority::low });
    // insert leaves isDeleted, done and rowid absent; done was simply never given.
    EXPECT_FALSE(task.isDeleted.present());
    EXPECT_FALSE(task.done.present());
    EXPECT_FALSE(task.rowid.present());
    // The six given fields become the only columns, in declaration order, so is_starred comes
    // fourth and is stored as 1.
    EXPECT_EQ(task.toColumns().size(), 6);
    EXPECT_EQ(task.toColumns()[3], (std::pair<QString, SqlValue> { QStringLiteral("is_starred"), SqlValue(1) }));
}

TEST(RowTypesTest, MapReadsPrefixedKeysAndIgnoresUnprefixedOnes)
{
    const ClientsTable clients;
    SqlRow data;
    data.insert("c.id", SqlValue(QStringLiteral("prefixed")));
    data.insert("id", SqlValue(QStringLiteral("plain")));
    data.insert("c.updated_at", SqlValue(QStringLiteral("1:0:d")));
    data.insert("c.device_id", SqlValue(QStringLiteral("d")));
    data.insert("c.is_deleted", SqlValue(0));
    data.insert("c.is_starred", SqlValue(5)); // any non-zero integer is true
    data.insert("c.name", SqlValue(QStringLiteral("n")));
    data.insert("c.type", SqlValue(QStringLiteral("company")));
    data.insert("phone", SqlValue(QStringLiteral("unprefixed")));
    // With the prefix "c", map reads only keys starting with "c."; the plain id and phone are
    // ignored.
    const ClientRow row = clients.map(data, u"c");
    EXPECT_EQ(row.id, QStringLiteral("prefixed"));
    EXPECT_TRUE(row.isStarred);
    // phone has no prefixed key, so it reads as none.
    EXPECT_FALSE(row.phone.has_value());
    EXPECT_EQ(row.type, ClientType::company);
    // Without a prefix, map looks for plain keys, and updated_at exists only in prefixed form.
    EXPECT_THROW(clients.map(data), MissingValueException) << "without the prefix updated_at is missing";
}

} // namespace
} // namespace bervasto::test
