// The shared store, soft delete and lookup, run over every table of the case and client features.

#include "features/cases/data/cases_repository.h"
#include "features/clients/data/clients_repository.h"
#include "features/companies/data/company_docs_repository.h"
#include "features/powers_of_attorney/data/powers_of_attorney_repository.h"

#include "feature_test_support.h"

#include <gtest/gtest.h>

namespace bervasto {
namespace {

using test::localTime;

// What the suite needs of each feature: a record with every field set, the same record with every
// optional field absent, its live list, and its lookup by id where the feature has one.
struct CasesFeature {
    using Repository = CasesRepository;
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
    static Stream<QList<Record>> list(const Repository& repo, const Record&) { return repo.watchAll(); }
    static QCoro::Task<std::optional<Record>> byId(const Repository& repo, const QString& id) { return repo.byId(id); }
};

struct ClientsFeature {
    using Repository = ClientsRepository;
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
    static Stream<QList<Record>> list(const Repository& repo, const Record&) { return repo.watchAll(); }
    static QCoro::Task<std::optional<Record>> byId(const Repository& repo, const QString& id) { return repo.byId(id); }
};

struct PowersOfAttorneyFeature {
    using Repository = PowersOfAttorneyRepository;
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
    static Stream<QList<Record>> list(const Repository& repo, const Record& r)
    {
        return repo.watchByClient(r.clientId);
    }
};

struct CompanyDocsFeature {
    using Repository = CompanyDocsRepository;
    using Record = CompanyDocument;
    static const CompanyDocumentsTable& table(const AppDatabase& db) { return db.companyDocuments(); }
    static Record full()
    {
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
    static Stream<QList<Record>> list(const Repository& repo, const Record& r)
    {
        return repo.watchByClient(r.clientId);
    }
};

template <typename F> constexpr bool hasLookup = requires(const typename F::Repository& repo)
{
    F::byId(repo, QString());
};

template <typename F> class RepositorySuite : public test::FeatureTest {
protected:
    using Record = typename F::Record;

    void SetUp() override
    {
        FeatureTest::SetUp();
        repo = make<typename F::Repository>();
    }
    auto row(const QString& id) const { return rowOf(F::table(*database), id); }
    Record stored(const QString& id) const { return Record::fromRow(row(id).value()); }
    QList<Record> listed(const Record& r) const { return test::firstValue(F::list(*repo, r)); }
    void store(const Record& r) const { test::await(repo->upsert(r)); }
    void remove(const QString& id) const { test::await(repo->deleteById(id)); }
    HlcTimestamp stampOf(const QString& id) const { return HlcTimestamp::parse(row(id)->updatedAt); }

    std::shared_ptr<typename F::Repository> repo;
};

using Features = ::testing::Types<CasesFeature, ClientsFeature, PowersOfAttorneyFeature, CompanyDocsFeature>;
TYPED_TEST_SUITE(RepositorySuite, Features);

TYPED_TEST(RepositorySuite, EveryFieldRoundTrips)
{
    const auto record = TypeParam::full();
    this->store(record);

    const auto row = this->row(record.id);
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->isDeleted);
    EXPECT_EQ(row->deviceId, test::kDevice);
    EXPECT_EQ(TypeParam::Record::fromRow(*row), record);
    EXPECT_EQ(this->listed(record), QList { record });
    if constexpr (hasLookup<TypeParam>) {
        EXPECT_EQ(test::await(TypeParam::byId(*this->repo, record.id)), record);
    }
}

TYPED_TEST(RepositorySuite, EveryOptionalFieldAbsentRoundTrips)
{
    const auto record = TypeParam::bare(TypeParam::full());
    this->store(record);

    EXPECT_EQ(this->stored(record.id), record);
    EXPECT_EQ(this->listed(record), QList { record });
}

TYPED_TEST(RepositorySuite, AnAbsentFieldClearsItsColumn)
{
    const auto full = TypeParam::full();
    this->store(full);
    const auto bare = TypeParam::bare(full);
    this->store(bare);

    EXPECT_EQ(this->stored(full.id), bare); // every optional column NULL again
    EXPECT_EQ(this->rowCount(TypeParam::table(*this->database)), 1);
}

TYPED_TEST(RepositorySuite, SoftDeleteKeepsTheRowAndHidesIt)
{
    const auto record = TypeParam::full();
    this->store(record);
    const HlcTimestamp before = this->stampOf(record.id);

    this->remove(record.id);

    const auto row = this->row(record.id);
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->isDeleted);
    EXPECT_EQ(TypeParam::Record::fromRow(*row), record); // every other column as it was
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

    const auto edited = TypeParam::edited(record);
    this->store(edited);

    const auto row = this->row(record.id);
    EXPECT_TRUE(row->isDeleted);
    EXPECT_EQ(TypeParam::Record::fromRow(*row), edited);
    EXPECT_TRUE(this->listed(record).isEmpty());
}

TYPED_TEST(RepositorySuite, StampsRiseInIssueOrderAndCarryTheDeviceId)
{
    const auto record = TypeParam::full();
    // Another device wrote the row last.
    this->store(record);
    this->direct(QStringLiteral("UPDATE \"%1\" SET \"updated_at\" = ?, \"device_id\" = ?")
                     .arg(TypeParam::table(*this->database).actualTableName()),
        { SqlValue(QStringLiteral("1:0:other")), SqlValue(QStringLiteral("other")) });

    QList<HlcTimestamp> stamps;
    const auto edited = TypeParam::edited(record);
    for (int i = 0; i < 3; ++i) {
        // Issued together, without waiting: the stamps follow the order of the calls.
        auto first = this->repo->upsert(edited);
        auto second = this->repo->upsert(record);
        test::await(std::move(first));
        test::await(std::move(second));
        stamps.append(this->stampOf(record.id));
        this->clock->advanceMillis(i); // still at first: the counter rises, then the milliseconds
    }
    this->remove(record.id);
    stamps.append(this->stampOf(record.id));

    EXPECT_EQ(this->stored(record.id), record); // the later of two writes issued together wins
    for (qsizetype i = 0; i < stamps.size(); ++i) {
        EXPECT_EQ(stamps[i].node(), test::kDevice);
        if (i > 0) {
            EXPECT_GT(stamps[i], stamps[i - 1]);
        }
    }
    EXPECT_EQ(stamps.last().millis(), this->clock->now().toMSecsSinceEpoch());
    EXPECT_EQ(this->row(record.id)->deviceId, test::kDevice);
}

TYPED_TEST(RepositorySuite, DeletingAnUnknownIdChangesNothing)
{
    const auto record = TypeParam::full();
    this->store(record);
    const auto before = this->row(record.id);

    this->remove(QStringLiteral("no-such-id"));

    EXPECT_EQ(this->row(record.id), before);
    EXPECT_EQ(this->rowCount(TypeParam::table(*this->database)), 1);
}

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

TYPED_TEST(RepositorySuite, ABadStoredEnumFailsTheRead)
{
    const auto record = TypeParam::full();
    this->store(record);
    const QString table = TypeParam::table(*this->database).actualTableName();
    const QString column = table == QStringLiteral("cases") ? QStringLiteral("court")
        : table == QStringLiteral("company_documents")      ? QStringLiteral("kind")
                                                            : QStringLiteral("type");
    this->direct(QStringLiteral("UPDATE \"%1\" SET \"%2\" = 'bogus'").arg(table, column));

    EXPECT_FALSE(test::firstError(TypeParam::list(*this->repo, record)).isEmpty());
    if constexpr (hasLookup<TypeParam>) {
        EXPECT_FALSE(test::failureOf(TypeParam::byId(*this->repo, record.id)).isEmpty());
    }
}

} // namespace
} // namespace bervasto
