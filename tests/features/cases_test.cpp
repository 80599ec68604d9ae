/*
 * Tests LegalCase values and the storage of cases. The value tests build cases with create and
 * copyWith and compare them whole, covering defaults, text form, the one-line title, and labels
 * and colours for each enum value. The storage tests make every write through CasesController over
 * a test database. They read back either through CasesRepository's watches and queries or through
 * the stored row itself.
 */
#include "features/cases/application/cases_controller.h"
#include "features/cases/data/cases_repository.h"

#include "feature_test_support.h"

#include <gtest/gtest.h>

#include <ostream>

namespace bervasto {
namespace {

// Two creates must differ in id. Each has a v4 id, the default court, type, role and status, is
// not starred, and has every optional field absent.
TEST(LegalCaseTest, CreateGivesAFreshIdAndTheDefaults)
{
    const LegalCase a = LegalCase::create();
    const LegalCase b = LegalCase::create();
    EXPECT_NE(a.id, b.id);
    EXPECT_TRUE(test::isUuidV4(a.id)) << a.id.toStdString();
    const LegalCase expected { .id = a.id,
        .court = Court::firstInstance,
        .caseType = CaseType::civilFull,
        .clientRole = ClientRole::plaintiff,
        .status = CaseStatus::underReview,
        .isStarred = false };
    EXPECT_EQ(a, expected);
    EXPECT_FALSE(a.fileNumber || a.caseNumber || a.year || a.circuit || a.subject || a.clientId || a.opponentName
        || a.opponentRole || a.feeAmount);
}

// The text form names every field in declaration order. Enum values appear as "Type.value", absent
// fields as "null", and a double keeps its ".0", as in "feeAmount: 20.0".
TEST(LegalCaseTest, TextFormNamesEveryFieldInOrder)
{
    const LegalCase c = LegalCase::create().copyWith({ .caseNumber = QStringLiteral("12"), .feeAmount = 20.0 });
    EXPECT_EQ(c.toString(),
        QStringLiteral("LegalCase(id: %1, court: Court.firstInstance, caseType: CaseType.civilFull, clientRole: "
                       "ClientRole.plaintiff, status: CaseStatus.underReview, fileNumber: null, caseNumber: 12, year: "
                       "null, circuit: null, subject: null, clientId: null, opponentName: null, opponentRole: null, "
                       "feeAmount: 20.0, isStarred: false)")
            .arg(c.id));
}

// The absent marker clears an optional field. Fields not named in copyWith, such as feeAmount and
// id, keep their values.
TEST(LegalCaseTest, CopyCanMakeAnOptionalFieldAbsent)
{
    const LegalCase c = LegalCase::create().copyWith({ .subject = QStringLiteral("x"), .feeAmount = 5.0 });
    const LegalCase copy = c.copyWith({ .subject = absent, .isStarred = true });
    EXPECT_FALSE(copy.subject);
    EXPECT_EQ(copy.feeAmount, 5.0);
    EXPECT_TRUE(copy.isStarred);
    EXPECT_EQ(copy.id, c.id);
}

// name only labels the case: PrintTo prints it in failure messages, and the generator below uses
// it as the test name.
struct TitleCase {
    const char* name;
    std::optional<QString> caseNumber;
    std::optional<QString> year;
    QString title;
    friend void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.name; }
};

class DisplayTitleTest : public ::testing::TestWithParam<TitleCase> { };

TEST_P(DisplayTitleTest, NamesTheCaseInOneLine)
{
    const LegalCase c = LegalCase::create().copyWith({ .caseNumber = GetParam().caseNumber, .year = GetParam().year });
    EXPECT_EQ(c.displayTitle(), GetParam().title);
}

// With no number, or an empty one, the title is the word alone and any year is dropped. An empty
// year gives the title without a year part. ASCII digits come out as Arabic-Indic digits, while
// letters, slashes and spaces stay. So " 12 ب/3" leaves a double space after the word, and
// Arabic-Indic digits given as input pass through unchanged.
INSTANTIATE_TEST_SUITE_P(Titles, DisplayTitleTest,
    ::testing::Values(TitleCase { "no_number", std::nullopt, std::nullopt, QStringLiteral("دعوى") },
        TitleCase { "no_number_with_year", std::nullopt, QStringLiteral("2019"), QStringLiteral("دعوى") },
        TitleCase { "empty_number_with_year", QStringLiteral(""), QStringLiteral("2019"), QStringLiteral("دعوى") },
        TitleCase { "number_only", QStringLiteral("123"), std::nullopt, QStringLiteral("دعوى ١٢٣") },
        TitleCase { "empty_year", QStringLiteral("123"), QStringLiteral(""), QStringLiteral("دعوى ١٢٣") },
        TitleCase {
            "number_and_year", QStringLiteral("123"), QStringLiteral("2019"), QStringLiteral("دعوى ١٢٣ لسنة ٢٠١٩") },
        TitleCase { "letters_and_spaces_stay", QStringLiteral(" 12 ب/3"), QStringLiteral("ق 45 "),
            QStringLiteral("دعوى  ١٢ ب/٣ لسنة ق ٤٥ ") },
        TitleCase {
            "arabic_digits_stay", QStringLiteral("٧"), QStringLiteral("٢٠٢٠"), QStringLiteral("دعوى ٧ لسنة ٢٠٢٠") }),
    [](const auto& info) { return std::string(info.param.name); });

// Each expected list follows the order enumValues returns for its enum. The status colours are
// compared as plain numbers in that same order.
TEST(CaseLabelsTest, EveryValueHasItsLabel)
{
    const QStringList courts { QStringLiteral("محكمة جزئية"), QStringLiteral("محكمة ابتدائية"),
        QStringLiteral("محكمة استئناف"), QStringLiteral("محكمة النقض"), QStringLiteral("مجلس الدولة"),
        QStringLiteral("محكمة الأسرة"), QStringLiteral("المحكمة الاقتصادية") };
    const QStringList types { QStringLiteral("مدني كلي"), QStringLiteral("مدني كلي حكومي"), QStringLiteral("مدني جزئي"),
        QStringLiteral("مدني جزئي حكومي"), QStringLiteral("مدني مستأنف"), QStringLiteral("إيجارات"),
        QStringLiteral("جنح"), QStringLiteral("جنح مستأنف"), QStringLiteral("مستعجل"), QStringLiteral("تنفيذ"),
        QStringLiteral("إشكالات"), QStringLiteral("صحة توقيع"), QStringLiteral("تجاري"), QStringLiteral("أحوال شخصية"),
        QStringLiteral("إداري"), QStringLiteral("عمالي"), QStringLiteral("اقتصادي"), QStringLiteral("مدني"),
        QStringLiteral("جنائي") };
    const QStringList roles { QStringLiteral("مدعي"), QStringLiteral("مدعى عليه"), QStringLiteral("مستأنف"),
        QStringLiteral("مستأنف ضده"), QStringLiteral("طاعن"), QStringLiteral("مطعون ضده") };
    const QStringList statuses { QStringLiteral("قيد النظر"), QStringLiteral("محكوم"), QStringLiteral("مستأنف"),
        QStringLiteral("منتهية"), QStringLiteral("مشطوبة") };
    const QList<quint32> colours { 0xFFE08A00, 0xFF2E7D32, 0xFF6A4FB3, 0xFF607D8B, 0xFFC62828 };

    auto labelsOf = [](const auto& values) {
        QStringList out;
        for (auto v : values)
            out.append(label(v));
        return out;
    };
    EXPECT_EQ(labelsOf(enumValues<Court>()), courts);
    EXPECT_EQ(labelsOf(enumValues<CaseType>()), types);
    EXPECT_EQ(labelsOf(enumValues<ClientRole>()), roles);
    EXPECT_EQ(labelsOf(enumValues<CaseStatus>()), statuses);
    QList<quint32> shown;
    for (CaseStatus s : enumValues<CaseStatus>())
        shown.append(statusColor(s));
    EXPECT_EQ(shown, colours);
}

class CasesRepositoryTest : public test::FeatureTest {
protected:
    void SetUp() override
    {
        FeatureTest::SetUp();
        repo = make<CasesRepository>();
        controller = std::make_shared<CasesController>(repo);
    }
    // Reads the row straight from the cases table and converts it with toEntity, bypassing the
    // repository's watches.
    LegalCase stored(const QString& id) const
    {
        return CasesRepository::toEntity(rowOf(database->cases(), id).value());
    }
    LegalCase add(std::optional<QString> number, bool starred = false, std::optional<QString> client = {}) const
    {
        LegalCase c = LegalCase::create().copyWith(
            { .caseNumber = std::move(number), .clientId = std::move(client), .isStarred = starred });
        test::await(controller->add(c));
        return c;
    }
    static QList<std::optional<QString>> numbers(const RowList<LegalCase>& cases)
    {
        QList<std::optional<QString>> out;
        for (const LegalCase& c : cases)
            out.append(c.caseNumber);
        return out;
    }

    std::shared_ptr<CasesRepository> repo;
    std::shared_ptr<CasesController> controller;
};

// Cases with no number come first. The rest are compared as strings of bytes: "10" before "2"
// before "9", uppercase "B" before lowercase "a", and the two-byte Arabic-Indic one before the
// three-byte fullwidth zero.
TEST_F(CasesRepositoryTest, ListIsInByteOrderOfTheCaseNumberWithoutNumbersFirst)
{
    // In UTF-16, "😀" (a surrogate pair) sorts before "０" (U+FF10); in UTF-8 bytes it sorts after.
    for (const auto& n : { std::optional<QString>(QStringLiteral("9")), std::optional<QString>(QStringLiteral("10")),
             std::optional<QString>(), std::optional<QString>(QStringLiteral("2")),
             std::optional<QString>(QStringLiteral("a")), std::optional<QString>(QStringLiteral("B")),
             std::optional<QString>(QStringLiteral("١")), std::optional<QString>(QStringLiteral("😀")),
             std::optional<QString>(QStringLiteral("０")) })
        add(n);

    const QList<std::optional<QString>> expected { std::nullopt, QStringLiteral("10"), QStringLiteral("2"),
        QStringLiteral("9"), QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("١"), QStringLiteral("０"),
        QStringLiteral("😀") };
    EXPECT_EQ(numbers(test::firstValue(repo->watchAll())), expected);
}

// 9, 3 and 10 are starred, 5 is not, and 3 is removed. That leaves 10 before 9 under the same byte
// order as the full list.
TEST_F(CasesRepositoryTest, StarredListHoldsTheLiveStarredCasesInTheSameOrder)
{
    add(QStringLiteral("9"), true);
    add(QStringLiteral("5"), false);
    const LegalCase gone = add(QStringLiteral("3"), true);
    add(QStringLiteral("10"), true);
    test::await(controller->remove(gone.id));

    const QList<std::optional<QString>> expected { QStringLiteral("10"), QStringLiteral("9") };
    EXPECT_EQ(numbers(test::firstValue(repo->watchStarred())), expected);
}

// Only c1's live case is returned. The removed case, c2's case and the case with no client are
// left out, and a client with no cases gives an empty list, not an error.
TEST_F(CasesRepositoryTest, ByClientReadsTheClientsLiveCasesOnce)
{
    const LegalCase a = add(QStringLiteral("1"), false, QStringLiteral("c1"));
    const LegalCase gone = add(QStringLiteral("2"), false, QStringLiteral("c1"));
    add(QStringLiteral("3"), false, QStringLiteral("c2"));
    add(QStringLiteral("4"));
    test::await(controller->remove(gone.id));

    EXPECT_EQ(test::await(repo->byClient(QStringLiteral("c1"))), QList { a });
    EXPECT_TRUE(test::await(repo->byClient(QStringLiteral("nobody"))).isEmpty());
}

TEST_F(CasesRepositoryTest, ByIdOfAnUnknownIdIsAbsent)
{
    EXPECT_EQ(test::await(repo->byId(QStringLiteral("missing"))), std::nullopt);
}

// read carries a subject that was never stored. After the edit stores a year and a new subject,
// setStarred with the older copy must store that copy whole. The year goes back to absent, the
// subject becomes the copy's, and only the star changes.
TEST_F(CasesRepositoryTest, SetStarredWritesEveryFieldOfTheGivenCase)
{
    const LegalCase read = add(QStringLiteral("1")).copyWith({ .subject = QStringLiteral("قديم") });
    test::await(controller->add(read.copyWith({ .year = QStringLiteral("2020"), .subject = QStringLiteral("جديد") })));

    test::await(controller->setStarred(read, true)); // a copy read before the edit

    EXPECT_EQ(stored(read.id), read.copyWith({ .isStarred = true }));
    test::await(controller->setStarred(read, false));
    EXPECT_EQ(stored(read.id), read);
}

// Setting a fee and then clearing it leaves the case as it was first stored, and the column itself
// holds no value, not a zero.
TEST_F(CasesRepositoryTest, SetFeeChangesOnlyTheFeeAndAbsentClearsIt)
{
    const LegalCase c = add(QStringLiteral("1"));
    test::await(controller->setFee(c, 1500.0));
    EXPECT_EQ(stored(c.id), c.copyWith({ .feeAmount = 1500.0 }));
    test::await(controller->setFee(c, std::nullopt));
    EXPECT_EQ(stored(c.id), c);
    EXPECT_FALSE(rowOf(database->cases(), c.id)->feeAmount);
}

// The recorder collects every list the watch emits. Emissions arrive asynchronously, so each step
// spins the event loop until the latest list shows the write: empty at first, one case after the
// add, the new subject after the edit, and empty after the removal.
TEST_F(CasesRepositoryTest, AWatchedListFollowsEveryWrite)
{
    test::Recorder<RowList<LegalCase>> all(repo->watchAll());
    ASSERT_TRUE(all.waitForCount(1));
    EXPECT_TRUE(all.last().value->isEmpty());

    const LegalCase c = add(QStringLiteral("1"));
    ASSERT_TRUE(test::spinUntil([&] { return all.last().value && all.last().value->size() == 1; }));
    test::await(controller->add(c.copyWith({ .subject = QStringLiteral("x") })));
    ASSERT_TRUE(test::spinUntil([&] {
        const RowList<LegalCase>& list = *all.last().value;
        return !list.isEmpty() && list.first().subject == QStringLiteral("x");
    }));
    test::await(controller->remove(c.id));
    ASSERT_TRUE(test::spinUntil([&] { return all.last().value && all.last().value->isEmpty(); }));
}

} // namespace
} // namespace bervasto
