// The shared store, soft delete and lookup, run over the table of every feature.

#include "features/cases/data/cases_repository.h"
#include "features/clients/data/clients_repository.h"
#include "features/companies/data/company_docs_repository.h"
#include "features/documents/data/documents_repository.h"
#include "features/expenses/data/expenses_repository.h"
#include "features/payments/data/payments_repository.h"
#include "features/police_reports/data/police_reports_repository.h"
#include "features/powers_of_attorney/data/powers_of_attorney_repository.h"
#include "features/process_servers/data/process_servers_repository.h"
#include "features/sessions/data/sessions_repository.h"
#include "features/tasks/data/tasks_repository.h"

#include "feature_test_support.h"

#include <gtest/gtest.h>

namespace bervasto {
namespace {

using test::localTime;

// Columns that no screen sets, as a peer's row brings them.
using PeerColumns = QList<std::pair<const char*, SqlValue>>;

// What the suite needs of each feature: a record with every field set, the same record with every
// optional field absent, an edit of it, its live list, its lookup by id where the feature has one,
// and an enum column when the table has one. The rest has the shared shape's defaults.
template <typename Repo> struct Shared {
    using Repository = Repo;
    // The default store is the repository's upsert. Documents override it because they are stored
    // together with their bytes.
    static QCoro::Task<void> store(const Repo& repo, const typename Repo::Record& r) { return repo.upsert(r); }
    // The record as its deleted row still holds it.
    static typename Repo::Record deleted(const typename Repo::Record& r) { return r; }
    // The default list is the feature's whole live list. Features whose list is scoped to a client
    // or case override it, and the record is passed so its parent id is at hand.
    static auto list(const Repo& repo, const typename Repo::Record&) { return repo.watchAll(); }
};

struct CasesFeature : Shared<CasesRepository> {
    // enumColumn names the SQL column that the bad-enum test overwrites with an unknown name. Its
    // presence alone also enables that test.
    static constexpr const char* enumColumn = "court";
    using Record = LegalCase;
    static const CasesTable& table(const AppDatabase& db) { return db.cases(); }
    static Record full()
    {
        return LegalCase::create().copyWith({
            .court = Court::appeal,
            .caseType = CaseType::labor,
            .clientRole = ClientRole::appellee,
            .status = CaseStatus::judged,
            .fileNumber = QStringLiteral("ملف 7"),
            .caseNumber = QStringLiteral("1234"),
            .year = QStringLiteral("2019"),
            .circuit = QStringLiteral("الدائرة ٣"),
            .subject = QStringLiteral("تعويض"),
            .clientId = QStringLiteral("client-1"),
            .opponentName = QStringLiteral("شركة النيل"),
            .opponentRole = QStringLiteral("مدعى عليه"),
            .feeAmount = 1500.5,
            .isStarred = true,
        });
    }
    // bare keeps only the id, the enum fields and isStarred. Every other field is left
    // default-constructed, which is the absent form the round-trip tests compare against.
    static Record bare(const Record& like)
    {
        return Record { .id = like.id,
            .court = like.court,
            .caseType = like.caseType,
            .clientRole = like.clientRole,
            .status = like.status,
            .isStarred = like.isStarred };
    }
    static Record edited(const Record& r) { return r.copyWith({ .subject = QStringLiteral("إيجار") }); }
    // A byId member exists only for features whose repository offers a lookup. hasLookup detects
    // it so that the checks using it compile away for the others.
    static QCoro::Task<std::optional<Record>> byId(const Repository& repo, const QString& id) { return repo.byId(id); }
};

struct ClientsFeature : Shared<ClientsRepository> {
    static constexpr const char* enumColumn = "type";
    using Record = Client;
    static const ClientsTable& table(const AppDatabase& db) { return db.clients(); }
    static Record full()
    {
        return Client::create(QStringLiteral("شركة الأمل"))
            .copyWith({
                .type = ClientType::company,
                .nationalId = QStringLiteral("29801011234567"),
                .phone = QStringLiteral("0101 234 5678"),
                .email = QStringLiteral("info@example.com"),
                .address = QStringLiteral("القاهرة"),
                .notes = QStringLiteral("ملاحظة"),
                .companyForm = CompanyForm::llc,
                .contactPerson = QStringLiteral("سعيد"),
                .contactPhone = QStringLiteral("0122"),
                .isStarred = true,
            });
    }
    static Record bare(const Record& like)
    {
        return Record { .id = like.id, .name = like.name, .type = like.type, .isStarred = like.isStarred };
    }
    static Record edited(const Record& r) { return r.copyWith({ .name = QStringLiteral("شركة الأمل الجديدة") }); }
    static QCoro::Task<std::optional<Record>> byId(const Repository& repo, const QString& id) { return repo.byId(id); }
};

struct PowersOfAttorneyFeature : Shared<PowersOfAttorneyRepository> {
    static constexpr const char* enumColumn = "type";
    // Raw values that the carried-over test writes straight into the row. It then expects them to
    // be unchanged after an edit of the read record is stored.
    static PeerColumns peerColumns() { return { { "case_id", SqlValue(QStringLiteral("case-from-peer")) } }; }
    using Record = PowerOfAttorney;
    static const PowersOfAttorneyTable& table(const AppDatabase& db) { return db.powersOfAttorney(); }
    static Record full()
    {
        return PowerOfAttorney::create(QStringLiteral("client-1"))
            .copyWith({
                .type = PoaType::special,
                .number = QStringLiteral("123/ب"),
                .date = localTime(2021, 3, 1),
                .notaryOffice = QStringLiteral("الشهر العقاري"),
                .caseId = QStringLiteral("case-9"),
                .notes = QStringLiteral("ملاحظة"),
                .isStarred = true,
            });
    }
    static Record bare(const Record& like)
    {
        return Record { .id = like.id, .clientId = like.clientId, .type = like.type, .isStarred = like.isStarred };
    }
    static Record edited(const Record& r) { return r.copyWith({ .number = QStringLiteral("999") }); }
    // Powers of attorney are listed per client, so the record's clientId picks the list it should
    // appear in.
    static Stream<QList<Record>> list(const Repository& repo, const Record& r)
    {
        // The record passed in only supplies the client whose list is watched.
        return repo.watchByClient(r.clientId);
    }
};

struct CompanyDocsFeature : Shared<CompanyDocsRepository> {
    static constexpr const char* enumColumn = "kind";
    using Record = CompanyDocument;
    static const CompanyDocumentsTable& table(const AppDatabase& db) { return db.companyDocuments(); }
    static Record full()
    {
        // The stored reminder lead of -1 is a plain value here; the round trip only checks that it
        // comes back unchanged.
        return CompanyDocument::create(QStringLiteral("client-1"), CompanyDocKind::taxCard)
            .copyWith({
                .number = QStringLiteral("100-200"),
                .registrationNumber = QStringLiteral("R-5"),
                .renewalNumber = QStringLiteral("3"),
                .issuingBody = QStringLiteral("مصلحة الضرائب"),
                .filingCenter = QStringLiteral("الجيزة"),
                .court = QStringLiteral("محكمة القاهرة"),
                .name = QStringLiteral("اسم"),
                .category = QStringLiteral("الفئة ٩"),
                .date = localTime(2020, 1, 5),
                .validFrom = localTime(2020, 2, 1),
                .validTo = localTime(2025, 1, 31, 23, 59),
                .reminderMinutesBefore = qint64(-1),
                .notes = QStringLiteral("ملاحظة"),
                .isStarred = true,
            });
    }
    static Record bare(const Record& like)
    {
        return Record { .id = like.id, .clientId = like.clientId, .kind = like.kind, .isStarred = like.isStarred };
    }
    static Record edited(const Record& r) { return r.copyWith({ .number = QStringLiteral("300") }); }
    // A second paper of the client's that stays beside the first: a later one of the same kind
    // replaces it.
    static Record other() { return full().copyWith({ .kind = CompanyDocKind::commercialRegister }); }
    // Papers are listed per client, so both the full record and other() appear in the same list.
    static Stream<QList<Record>> list(const Repository& repo, const Record& r)
    {
        return repo.watchByClient(r.clientId);
    }
};

struct SessionsFeature : Shared<SessionsRepository> {
    using Record = Session;
    static constexpr const char* enumColumn = "decision";
    // is_starred is written as 1 over a record stored with isStarred false, so the carried-over
    // test can see the raw value survive the edit.
    static PeerColumns peerColumns() { return { { "is_starred", SqlValue(qint64(1)) } }; }
    static const SessionsTable& table(const AppDatabase& db) { return db.sessions(); }
    static Record full()
    {
        return Session::create(QStringLiteral("case-1"), localTime(2024, 5, 12, 9, 30))
            .copyWith({
                .decision = SessionDecision::adjourned,
                .purpose = QStringLiteral("للإعلان"),
                .notes = QStringLiteral("ملاحظة"),
                .nextDate = localTime(2024, 6, 2),
                .reminderMinutesBefore = qint64(1440),
                .isStarred = true,
            });
    }
    static Record bare(const Record& like)
    {
        return Record { .id = like.id,
            .caseId = like.caseId,
            .date = like.date,
            .decision = like.decision,
            .isStarred = like.isStarred };
    }
    static Record edited(const Record& r) { return r.copyWith({ .decision = SessionDecision::judgment }); }
};

struct TasksFeature : Shared<TasksRepository> {
    using Record = Task;
    static constexpr const char* enumColumn = "priority";
    static PeerColumns peerColumns()
    {
        // Case and client ids written as raw values, which the bare record stored first leaves
        // empty.
        return { { "case_id", SqlValue(QStringLiteral("case-9")) },
            { "client_id", SqlValue(QStringLiteral("client-9")) } };
    }
    static const TasksTable& table(const AppDatabase& db) { return db.tasks(); }
    static Record full()
    {
        return Task::create(QStringLiteral("إيداع المذكرة"))
            .copyWith({
                .priority = TaskPriority::high,
                .done = true,
                .description = QStringLiteral("قبل الجلسة"),
                .dueAt = localTime(2024, 5, 20),
                .caseId = QStringLiteral("case-1"),
                .clientId = QStringLiteral("client-1"),
                .reminderMinutesBefore = qint64(0),
                .isStarred = true,
            });
    }
    static Record bare(const Record& like)
    {
        return Record { .id = like.id,
            .title = like.title,
            .priority = like.priority,
            .done = like.done,
            .isStarred = like.isStarred };
    }
    static Record edited(const Record& r) { return r.copyWith({ .title = QStringLiteral("مهمة أخرى") }); }
};

struct ExpensesFeature : Shared<ExpensesRepository> {
    using Record = Expense;
    static constexpr const char* enumColumn = "category";
    static PeerColumns peerColumns() { return { { "date", SqlValue(qint64(1'700'000'000)) } }; }
    static const ExpensesTable& table(const AppDatabase& db) { return db.expenses(); }
    static Record full()
    {
        return Expense::create(QStringLiteral("case-1"), 250.75)
            .copyWith({
                .category = ExpenseCategory::stampDuty,
                .description = QStringLiteral("دمغة"),
                .date = localTime(2024, 3, 3, 11, 5),
                .isStarred = true,
            });
    }
    static Record bare(const Record& like)
    {
        return Record { .id = like.id,
            .caseId = like.caseId,
            .amount = like.amount,
            .category = like.category,
            .isStarred = like.isStarred };
    }
    static Record edited(const Record& r) { return r.copyWith({ .amount = 300.0 }); }
    // Expenses are listed per case, so the record's caseId picks the list.
    static Stream<QList<Record>> list(const Repository& repo, const Record& r) { return repo.watchByCase(r.caseId); }
};

struct DocumentsFeature : Shared<DocumentsRepository> {
    using Record = Document;
    static const DocumentsTable& table(const AppDatabase& db) { return db.documents(); }
    // The explicit length of 12 keeps the embedded zero byte and everything after it, which a
    // plain C string would cut off.
    static QByteArray bytes() { return QByteArray("%PDF-1.4 \x00\x01\xff", 12); }
    static Record full()
    {
        // The size field is taken from the stored bytes, so it matches what add receives.
        return Document::create(QStringLiteral("case-1"), QStringLiteral("عقد.pdf"), bytes().size(),
            localTime(2024, 4, 1, 8, 0), QStringLiteral("application/pdf"))
            .copyWith({ .isStarred = true });
    }
    static Record bare(const Record& like)
    {
        return Record { .id = like.id,
            .caseId = like.caseId,
            .fileName = like.fileName,
            .sizeBytes = like.sizeBytes,
            .addedAt = like.addedAt,
            .isStarred = like.isStarred };
    }
    static Record edited(const Record& r) { return r.copyWith({ .fileName = QStringLiteral("عقد-٢.pdf") }); }
    static QCoro::Task<void> store(const Repository& repo, const Record& r) { return repo.add(r, bytes()); }
    // A deleted document's row reads back with a size of 0. The soft-delete checks therefore
    // compare against this copy rather than the record itself.
    static Record deleted(const Record& r) { return r.copyWith({ .sizeBytes = qint64(0) }); }
    static Stream<QList<Record>> list(const Repository& repo, const Record& r) { return repo.watchByCase(r.caseId); }
};

struct PaymentsFeature : Shared<PaymentsRepository> {
    using Record = Payment;
    static PeerColumns peerColumns() { return { { "is_starred", SqlValue(qint64(1)) } }; }
    static const PaymentsTable& table(const AppDatabase& db) { return db.payments(); }
    static Record full()
    {
        return Payment::create(QStringLiteral("case-1"), 5000.0)
            .copyWith({
                .date = localTime(2024, 2, 14),
                .note = QStringLiteral("الدفعة الأولى"),
                .isStarred = true,
            });
    }
    static Record bare(const Record& like)
    {
        return Record { .id = like.id, .caseId = like.caseId, .amount = like.amount, .isStarred = like.isStarred };
    }
    static Record edited(const Record& r) { return r.copyWith({ .amount = -20.0 }); }
    static Stream<QList<Record>> list(const Repository& repo, const Record& r) { return repo.watchByCase(r.caseId); }
};

struct PoliceReportsFeature : Shared<PoliceReportsRepository> {
    using Record = PoliceReport;
    static constexpr const char* enumColumn = "status";
    static PeerColumns peerColumns() { return { { "is_starred", SqlValue(qint64(1)) } }; }
    static const PoliceReportsTable& table(const AppDatabase& db) { return db.policeReports(); }
    static Record full()
    {
        return PoliceReport::create(QStringLiteral("محضر سرقة"))
            .copyWith({
                .type = ReportType::administrative,
                .role = ReportRole::victim,
                .status = ReportStatus::filed,
                .reportNumber = QStringLiteral("١٢٣/أ"),
                .year = QStringLiteral("2023"),
                .reportDate = localTime(2023, 9, 1),
                .filingDate = localTime(2023, 12, 31),
                .notes = QStringLiteral("ملاحظة"),
                .isStarred = true,
            });
    }
    static Record bare(const Record& like)
    {
        return Record { .id = like.id,
            .name = like.name,
            .type = like.type,
            .role = like.role,
            .status = like.status,
            .isStarred = like.isStarred };
    }
    static Record edited(const Record& r) { return r.copyWith({ .status = ReportStatus::grievance }); }
};

struct ProcessServersFeature : Shared<ProcessServersRepository> {
    using Record = ProcessServer;
    static constexpr const char* enumColumn = "court";
    static PeerColumns peerColumns()
    {
        // The phone and fee values from the peer differ from those that full() sets.
        return { { "phone", SqlValue(QStringLiteral("0122 333 4444")) }, { "fee", SqlValue(275.5) } };
    }
    static const ProcessServersTable& table(const AppDatabase& db) { return db.processServers(); }
    static Record full()
    {
        return ProcessServer::create(QStringLiteral("محمود السيد"))
            .copyWith({
                .court = Court::partial,
                .area = QStringLiteral("الدقي"),
                .phone = QStringLiteral("0100 000 0000"),
                .fee = 150.5,
                .documentType = QStringLiteral("إعلان صحيفة"),
                .deliveryDate = localTime(2024, 1, 9),
                .notes = QStringLiteral("ملاحظة"),
                .isStarred = true,
            });
    }
    static Record bare(const Record& like)
    {
        return Record { .id = like.id, .name = like.name, .isStarred = like.isStarred };
    }
    static Record edited(const Record& r) { return r.copyWith({ .area = QStringLiteral("العجوزة") }); }
};

// True when F::byId can be called with the repository and an id. It is used with if constexpr so
// that features without a lookup still compile.
template <typename F> constexpr bool hasLookup = requires(const typename F::Repository& repo)
{
    F::byId(repo, QString());
};
// Documents and Payments give no enumColumn, so for them the bad-enum test body compiles to
// nothing and passes.
template <typename F> constexpr bool hasEnumColumn = requires
{
    F::enumColumn;
};
// A second record that lives beside full(), where another full() would replace the first.
template <typename F> typename F::Record another()
{
    // Uses other() where a second full() would replace the first, as with papers of the same
    // client and kind.
    if constexpr (requires { F::other(); })
        return F::other();
    else
        return F::full();
}

// One fixture per feature. The base SetUp must run before make<> builds the repository on it.
template <typename F> class RepositorySuite : public test::FeatureTest {
protected:
    using Record = typename F::Record;

    void SetUp() override
    {
        FeatureTest::SetUp();
        repo = make<typename F::Repository>();
    }
    auto row(const QString& id) const { return rowOf(F::table(*database), id); }
    // Converts a raw row with the repository's own toEntity. This lets deleted rows, which the
    // list hides, be compared with records.
    static Record entity(const auto& row) { return F::Repository::toEntity(row); }
    Record stored(const QString& id) const { return entity(row(id).value()); }
    auto listed(const Record& r) const { return test::firstValue(F::list(*repo, r)); }
    // Each store and delete is awaited to completion, so the next check sees the write.
    void store(const Record& r) const { test::await(F::store(*repo, r)); }
    void remove(const QString& id) const { test::await(repo->deleteById(id)); }
    HlcTimestamp stampOf(const QString& id) const { return HlcTimestamp::parse(row(id)->updatedAt); }

    std::shared_ptr<typename F::Repository> repo;
};

using Features
    = ::testing::Types<CasesFeature, ClientsFeature, PowersOfAttorneyFeature, CompanyDocsFeature, SessionsFeature,
        TasksFeature, ExpensesFeature, DocumentsFeature, PaymentsFeature, PoliceReportsFeature, ProcessServersFeature>;
TYPED_TEST_SUITE(RepositorySuite, Features);

// The full record is read back three ways: the raw row, the live list and, where there is one, the
// lookup by id.
TYPED_TEST(RepositorySuite, EveryFieldRoundTrips)
{
    const auto record = TypeParam::full();
    this->store(record);

    const auto row = this->row(record.id);
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->isDeleted);
    EXPECT_EQ(row->deviceId, test::kDevice);
    EXPECT_EQ(this->entity(*row), record);
    EXPECT_EQ(this->listed(record), QList { record });
    if constexpr (hasLookup<TypeParam>) {
        EXPECT_EQ(test::await(TypeParam::byId(*this->repo, record.id)), record);
    }
}

TYPED_TEST(RepositorySuite, EveryOptionalFieldAbsentRoundTrips)
{
    // bare(full()) keeps full's id and enums, so only the optional fields differ from the first
    // round trip.
    const auto record = TypeParam::bare(TypeParam::full());
    this->store(record);

    EXPECT_EQ(this->stored(record.id), record);
    EXPECT_EQ(this->listed(record), QList { record });
}

// Storing bare over full must set every optional column back to NULL rather than merge with the
// old values. The shared id keeps a single row.
TYPED_TEST(RepositorySuite, AnAbsentFieldClearsItsColumn)
{
    const auto full = TypeParam::full();
    this->store(full);
    const auto bare = TypeParam::bare(full);
    this->store(bare);

    EXPECT_EQ(this->stored(full.id), bare); // every optional column NULL again
    EXPECT_EQ(this->rowCount(TypeParam::table(*this->database)), 1);
}

// A soft delete keeps the row, sets the flag and raises the stamp, and the list then hides the
// record. The lookup by id still returns it.
TYPED_TEST(RepositorySuite, SoftDeleteKeepsTheRowAndHidesIt)
{
    const auto record = TypeParam::full();
    this->store(record);
    const HlcTimestamp before = this->stampOf(record.id);

    this->remove(record.id);

    const auto row = this->row(record.id);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->isDeleted);
    // Compared against deleted(record) because a document's size reads back as 0 once the row is
    // deleted.
    EXPECT_EQ(this->entity(*row), TypeParam::deleted(record)); // every other column as it was
    EXPECT_GT(this->stampOf(record.id), before);
    EXPECT_TRUE(this->listed(record).isEmpty());
    if constexpr (hasLookup<TypeParam>) {
        EXPECT_EQ(test::await(TypeParam::byId(*this->repo, record.id)), record);
    }
}

TYPED_TEST(RepositorySuite, StoringADeletedRecordKeepsItDeleted)
{
    const auto record = TypeParam::full();
    this->store(record);
    this->remove(record.id);

    // The edit written over the deleted row is stored in full, yet the flag stays set.
    const auto edited = TypeParam::edited(record);
    this->store(edited);

    const auto row = this->row(record.id);
    EXPECT_TRUE(row->isDeleted);
    EXPECT_EQ(this->entity(*row), edited);
    EXPECT_TRUE(this->listed(record).isEmpty());
}

TYPED_TEST(RepositorySuite, StampsRiseInIssueOrderAndCarryTheDeviceId)
{
    const auto record = TypeParam::full();
    // Another device wrote the row last.
    this->store(record);
    // The UPDATE has no WHERE clause; the table holds this one row. It gives the row a stamp and
    // device id from another node, which the next local stores must take over.
    this->direct(QStringLiteral("UPDATE \"%1\" SET \"updated_at\" = ?, \"device_id\" = ?")
                     .arg(TypeParam::table(*this->database).actualTableName()),
        { SqlValue(QStringLiteral("1:0:other")), SqlValue(QStringLiteral("other")) });

    QList<HlcTimestamp> stamps;
    const auto edited = TypeParam::edited(record);
    for (int i = 0; i < 3; ++i) {
        // Issued together, without waiting: the stamps follow the order of the calls.
        auto first = TypeParam::store(*this->repo, edited);
        auto second = TypeParam::store(*this->repo, record);
        test::await(std::move(first));
        test::await(std::move(second));
        stamps.append(this->stampOf(record.id));
        // Advances by 0, then 1, then 2 ms, so the first two rounds share a millisecond and only
        // the counter can make their stamps rise.
        this->clock->advanceMillis(i); // still at first: the counter rises, then the milliseconds
    }
    this->remove(record.id);
    // The delete adds a fourth stamp, which must also exceed the three stores before it.
    stamps.append(this->stampOf(record.id));

    EXPECT_EQ(this->stored(record.id), TypeParam::deleted(record)); // the later of two writes issued together wins
    for (qsizetype i = 0; i < stamps.size(); ++i) {
        // Every stamp carries this device as its node, although the row was last written by
        // another one.
        EXPECT_EQ(stamps[i].node(), test::kDevice);
        if (i > 0) {
            EXPECT_GT(stamps[i], stamps[i - 1]);
        }
    }
    // The last stamp's milliseconds equal the fake clock's current time.
    EXPECT_EQ(stamps.last().millis(), this->clock->now().toMSecsSinceEpoch());
    EXPECT_EQ(this->row(record.id)->deviceId, test::kDevice);
}

TYPED_TEST(RepositorySuite, DeletingAnUnknownIdChangesNothing)
{
    const auto record = TypeParam::full();
    this->store(record);
    const auto before = this->row(record.id);

    // Deleting an id that matches no row must leave the existing row untouched, stamp included,
    // and add nothing.
    this->remove(QStringLiteral("no-such-id"));

    EXPECT_EQ(this->row(record.id), before);
    EXPECT_EQ(this->rowCount(TypeParam::table(*this->database)), 1);
}

// An empty copyWith must keep both equality and hash. The edit must differ, and bare must differ
// from full, which shows that full sets something bare leaves out.
TYPED_TEST(RepositorySuite, ARecordCopyChangesOnlyWhatIsGiven)
{
    const auto record = TypeParam::full();
    EXPECT_EQ(record.copyWith({}), record);
    EXPECT_EQ(qHash(record.copyWith({})), qHash(record));
    const auto edited = TypeParam::edited(record);
    EXPECT_NE(edited, record);
    EXPECT_EQ(TypeParam::bare(record).copyWith({}), TypeParam::bare(record));
    EXPECT_NE(TypeParam::bare(record), record);
}

// A row whose enum column holds a name this version does not know (a newer peer's, a damaged
// row) is left out of the list, which still shows the others; reading that one record fails.
TYPED_TEST(RepositorySuite, ABadStoredEnumLeavesItsRowOutOfTheList)
{
    // Two records share one list. The first one's enum column is then overwritten with a name the
    // enum lacks, while the other stays readable.
    if constexpr (hasEnumColumn<TypeParam>) {
        const auto record = TypeParam::full();
        this->store(record);
        const auto sound = another<TypeParam>();
        this->store(sound);
        const QString table = TypeParam::table(*this->database).actualTableName();
        this->direct(
            QStringLiteral("UPDATE \"%1\" SET \"%2\" = 'bogus' WHERE \"id\" = ?").arg(table, TypeParam::enumColumn),
            { SqlValue(record.id) });
        // The bad row is there, live: what the list leaves out is the row it cannot read.
        const QList<SqlRow> bad = test::await(this->database->directSelect(
            QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE \"id\" = ? AND NOT \"is_deleted\"")
                .arg(QLatin1String(TypeParam::enumColumn), table),
            { SqlValue(record.id) }));
        // Confirms that the row is still present and not deleted, so its absence from the list can
        // only come from failing to read it.
        ASSERT_EQ(bad.size(), 1) << "the row made bad is gone";
        ASSERT_EQ(bad.first().value(QLatin1String(TypeParam::enumColumn)), SqlValue(QStringLiteral("bogus")));

        QStringList ids;
        // The list is watched through the sound record, whose parent matches the corrupted one's.
        for (const auto& listed : test::firstValue(TypeParam::list(*this->repo, sound)))
            ids.append(listed.id);
        EXPECT_FALSE(ids.contains(record.id));
        EXPECT_TRUE(ids.contains(sound.id));
        if constexpr (hasLookup<TypeParam>) {
            // Looking up the corrupted record yields a failure rather than a record or an empty
            // result.
            EXPECT_FALSE(test::failureOf(TypeParam::byId(*this->repo, record.id)).isEmpty());
        }
    }
}

// Fields that no screen sets survive every store made here: a screen stores a changed copy of the
// record it read, with what a peer had put in those columns.
template <typename F> class CarriedOverSuite : public RepositorySuite<F> {
};

using CarryingFeatures = ::testing::Types<PowersOfAttorneyFeature, SessionsFeature, TasksFeature, ExpensesFeature,
    PaymentsFeature, PoliceReportsFeature, ProcessServersFeature>;
TYPED_TEST_SUITE(CarriedOverSuite, CarryingFeatures);

TYPED_TEST(CarriedOverSuite, WhatAPeerSetSurvivesAnEditHere)
{
    // Starts from the bare record with isStarred false, so each peer value differs from what this
    // device stored.
    const auto record = TypeParam::bare(TypeParam::full()).copyWith({ .isStarred = false });
    this->store(record);
    const QString table = TypeParam::table(*this->database).actualTableName();
    const PeerColumns peer = TypeParam::peerColumns();
    for (const auto& [column, value] : peer) {
        this->direct(QStringLiteral("UPDATE \"%1\" SET \"%2\" = ? WHERE \"id\" = ?").arg(table, QLatin1String(column)),
            { value, SqlValue(record.id) });
    }
    // Reads back through the list so that the copy to be edited carries whatever toEntity reads
    // from the peer's columns.
    const auto listed = this->listed(record);
    ASSERT_FALSE(listed.isEmpty());
    const typename TypeParam::Record& read = listed.first();
    ASSERT_EQ(read.id, record.id);

    this->store(TypeParam::edited(read));

    // Each peer column is read raw after the edit's store and must still hold the value the peer
    // wrote.
    for (const auto& [column, value] : peer) {
        const QList<SqlRow> rows = test::await(this->database->directSelect(
            QStringLiteral("SELECT \"%1\" FROM \"%2\" WHERE \"id\" = ?").arg(QLatin1String(column), table),
            { SqlValue(record.id) }));
        EXPECT_EQ(rows.value(0).value(QLatin1String(column)), value) << column;
    }
}

} // namespace
} // namespace bervasto
