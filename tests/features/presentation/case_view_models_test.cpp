// The cases list's filter and search, the card's title, the picker's matching and the case editor.

#include "features/cases/application/cases_controller.h"
#include "features/cases/application/cases_providers.h"
#include "features/cases/data/cases_repository.h"
#include "features/cases/presentation/case_editor.h"
#include "features/cases/presentation/case_list.h"

#include "feature_test_support.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace bervasto {
namespace {

// Builds a default case with the given id, court, type, number and subject.
LegalCase aCase(const char* id, std::optional<QString> number, std::optional<QString> subject = {},
    Court court = Court::firstInstance, CaseType type = CaseType::civilFull)
{
    return LegalCase::create().copyWith(
        { .id = QString::fromUtf8(id), .court = court, .caseType = type, .caseNumber = number, .subject = subject });
}

// Keeps the order of the input, so the rows check order as well as membership.
QStringList idsOf(const RowList<LegalCase>& cases)
{
    QStringList out;
    for (const LegalCase& c : cases)
        out.append(c.id);
    return out;
}

// In Latin digits, "12" appears in a's and b's numbers and in c's subject, while e's number uses
// Arabic-Indic digits. The courts and types are chosen so each filter row picks a different
// subset.
const QList<LegalCase> kCases {
    aCase("a", QStringLiteral("123"), QStringLiteral("إيجار"), Court::cassation, CaseType::rentals),
    aCase("b", QStringLiteral("512"), {}, Court::stateCouncil, CaseType::administrative),
    aCase("c", {}, QStringLiteral("نزاع 12 عقد"), Court::cassation, CaseType::criminal),
    aCase("d", {}, QStringLiteral("بيع"), Court::family, CaseType::rentals),
    aCase("e", QStringLiteral("١٢"), {}, Court::family, CaseType::civil),
};

struct VisibleRow {
    const char* name;
    CaseFilter filter;
    QString query;
    QStringList ids;
};

class VisibleCasesTest : public ::testing::TestWithParam<VisibleRow> { };

TEST_P(VisibleCasesTest, FilterThenQuery)
{
    const VisibleRow& row = GetParam();
    // The court and type filters apply together with the query, and the rows show input order is
    // kept.
    EXPECT_EQ(idsOf(visibleCases(kCases, row.filter, row.query)), row.ids);
}

// The query is trimmed, and blank means no query. "12" matches a (123), b (512) and c's subject.
// "١٢" matches only e, since digits are not converted either way. Cassation gives a and c, rentals
// gives a and d, and both filters together must hold. Only the number and the subject are
// searched, so a word found in neither matches nothing.
INSTANTIATE_TEST_SUITE_P(Rows, VisibleCasesTest,
    ::testing::Values(VisibleRow { "empty", {}, QString(), { "a", "b", "c", "d", "e" } },
        VisibleRow { "blanks", {}, QStringLiteral("   "), { "a", "b", "c", "d", "e" } },
        VisibleRow { "numberOrSubject", {}, QStringLiteral("  12 "), { "a", "b", "c" } },
        VisibleRow { "arabicDigitsDoNotMatchLatin", {}, QStringLiteral("١٢"), { "e" } },
        VisibleRow { "latinDoNotMatchArabic", {}, QStringLiteral("12"), { "a", "b", "c" } },
        VisibleRow { "court", { Court::cassation, std::nullopt }, QString(), { "a", "c" } },
        VisibleRow { "type", { std::nullopt, CaseType::rentals }, QString(), { "a", "d" } },
        VisibleRow { "courtAndType", { Court::family, CaseType::rentals }, QString(), { "d" } },
        VisibleRow { "criminalChip", { std::nullopt, CaseType::criminal }, QString(), { "c" } },
        VisibleRow { "filterAndQuery", { Court::cassation, std::nullopt }, QStringLiteral("12"), { "a", "c" } },
        VisibleRow { "nothingMatches", { Court::economic, std::nullopt }, QString(), {} },
        VisibleRow { "otherFieldsNotSearched", {}, QStringLiteral("محكمة"), {} }),
    [](const auto& info) { return std::string(info.param.name); });

struct TitleRow {
    const char* name;
    std::optional<QString> number;
    std::optional<QString> year;
    QString title;
};

class CaseCardTitleTest : public ::testing::TestWithParam<TitleRow> { };

TEST_P(CaseCardTitleTest, Title)
{
    const TitleRow& row = GetParam();
    const LegalCase c = LegalCase::create().copyWith({ .caseNumber = row.number, .year = row.year });
    EXPECT_EQ(caseCardTitle(c), row.title);
}

// A missing or empty number gives the plain word, even with a year. A number without a year adds
// the number in Arabic-Indic digits. An empty year still adds the year word with nothing after it.
// In "59 ق" only the digits are converted.
INSTANTIATE_TEST_SUITE_P(Rows, CaseCardTitleTest,
    ::testing::Values(TitleRow { "absent", {}, {}, QStringLiteral("دعوى") },
        TitleRow { "empty", QString(), QStringLiteral("2019"), QStringLiteral("دعوى") },
        TitleRow { "noYear", QStringLiteral("45"), {}, QStringLiteral("دعوى ٤٥") },
        TitleRow { "emptyYear", QStringLiteral("45"), QString(), QStringLiteral("دعوى ٤٥ لسنة ") },
        TitleRow { "both", QStringLiteral("123"), QStringLiteral("59 ق"), QStringLiteral("دعوى ١٢٣ لسنة ٥٩ ق") }),
    [](const auto& info) { return std::string(info.param.name); });

struct PickerMatchCase {
    const char* name;
    QString query;
    QStringList ids;
};

class PickerMatchesTest : public ::testing::TestWithParam<PickerMatchCase> { };

TEST_P(PickerMatchesTest, Matches)
{
    // p has number 12, q has number 7, year 2020 and a known client, and r has only a subject with
    // Latin "12" and a client id found in no name list.
    const QList<LegalCase> cases {
        LegalCase::create().copyWith({ .id = QStringLiteral("p"), .caseNumber = QStringLiteral("12") }),
        LegalCase::create().copyWith({ .id = QStringLiteral("q"),
            .caseNumber = QStringLiteral("7"),
            .year = QStringLiteral("2020"),
            .clientId = QStringLiteral("k1") }),
        LegalCase::create().copyWith(
            { .id = QStringLiteral("r"), .subject = QStringLiteral("عقد 12"), .clientId = QStringLiteral("gone") }),
    };
    const QHash<QString, QString> names { { QStringLiteral("k1"), QStringLiteral("سامي") } };
    // Matching covers the card title (digits in Arabic-Indic form), the subject and the client
    // name looked up in names. "١٢" therefore finds p's title, while "12" finds only r's subject.
    // Only q's title holds the year word, and every title holds the plain word. The trimmed name
    // finds q, and the unknown id "gone" is not searched.
    EXPECT_EQ(idsOf(pickerMatches(cases, names, GetParam().query)), GetParam().ids);
}

INSTANTIATE_TEST_SUITE_P(Rows, PickerMatchesTest,
    ::testing::Values(PickerMatchCase { "blank", QStringLiteral("  "), { "p", "q", "r" } },
        PickerMatchCase { "arabicDigitsInTitle", QStringLiteral("١٢"), { "p" } },
        PickerMatchCase { "latinDigitsOnlyInSubject", QStringLiteral("12"), { "r" } },
        PickerMatchCase { "yearWord", QStringLiteral("لسنة"), { "q" } },
        PickerMatchCase { "everyCase", QStringLiteral("دعوى"), { "p", "q", "r" } },
        PickerMatchCase { "clientName", QStringLiteral(" سامي "), { "q" } },
        PickerMatchCase { "unknownClient", QStringLiteral("gone"), {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CaseFilterControllerTest, ChipsReplaceAndRemove)
{
    di::ProviderContainer container;
    // Every change below goes through the provider's notifier, and reading the provider gives the
    // current filter.
    auto& filter = container.notifier(casesFilterProvider);
    filter.setCourt(int(Court::cassation));
    // A second court replaces the first rather than adding to it.
    filter.setCourt(int(Court::stateCouncil));
    filter.setCaseType(int(CaseType::labor));
    EXPECT_EQ(container.read(casesFilterProvider), (CaseFilter { Court::stateCouncil, CaseType::labor }));
    filter.setCourt(-1);
    EXPECT_EQ(container.read(casesFilterProvider), (CaseFilter { std::nullopt, CaseType::labor }));
    // A number past the last court names none.
    filter.setCourt(int(Court::stateCouncil));
    // A value equal to the number of courts is one past the last, so it clears the court like -1
    // does.
    filter.setCourt(int(enumValues<Court>().size()));
    EXPECT_EQ(container.read(casesFilterProvider), (CaseFilter { std::nullopt, CaseType::labor }));
    filter.clear();
    EXPECT_TRUE(container.read(casesFilterProvider).isEmpty());
}

struct StoreRow {
    const char* name;
    CaseForm form;
    std::function<void(const LegalCase&)> check;
};

class CaseToStoreTest : public ::testing::TestWithParam<StoreRow> { };

// Fields the form may not show (file number, client id, fee, star) are set here so the edit tests
// can see that they survive a save.
const LegalCase kStored = LegalCase::create().copyWith({ .court = Court::appeal,
    .caseType = CaseType::civil,
    .fileNumber = QStringLiteral("F1"),
    .clientId = QStringLiteral("gone"),
    .opponentRole = QStringLiteral("مدعى عليه"),
    .feeAmount = 1500.0,
    .isStarred = true });

TEST(CaseToStoreTest, UntouchedNewFormStoresTheDefaults)
{
    // A new, untouched form gets a UUID v4 id, and apart from the id the result equals a freshly
    // created case.
    const LegalCase c = caseToStore(std::nullopt, CaseForm {});
    EXPECT_TRUE(test::isUuidV4(c.id));
    EXPECT_EQ(c.court, Court::firstInstance);
    EXPECT_EQ(c.caseType, CaseType::civilFull);
    EXPECT_EQ(c.clientRole, ClientRole::plaintiff);
    EXPECT_EQ(c.status, CaseStatus::underReview);
    EXPECT_EQ(c.copyWith({ .id = QString() }), LegalCase::create().copyWith({ .id = QString() }));
    EXPECT_EQ(caseCardTitle(c), QStringLiteral("دعوى"));
}

TEST(CaseToStoreTest, TextsAreTrimmedAndBlanksAbsent)
{
    CaseForm form;
    form.fileNumber = QStringLiteral("  45 ");
    form.caseNumber = QStringLiteral("   ");
    form.subject = QStringLiteral("\tبيع\n");
    // Texts are trimmed, text of only whitespace becomes absent, and a field the form never set
    // (year) stays absent.
    const LegalCase c = caseToStore(std::nullopt, form);
    EXPECT_EQ(c.fileNumber, QStringLiteral("45"));
    EXPECT_EQ(c.caseNumber, std::nullopt);
    EXPECT_EQ(c.subject, QStringLiteral("بيع"));
    EXPECT_EQ(c.year, std::nullopt);
}

TEST(CaseToStoreTest, EditKeepsWhatTheFormDoesNotShow)
{
    // The form is built from the stored case, so only the status differs. The whole result equals
    // the stored case with that status.
    CaseForm form = caseFormOf(kStored);
    form.status = int(CaseStatus::judged);
    const LegalCase c = caseToStore(kStored, form);
    EXPECT_EQ(c, kStored.copyWith({ .status = CaseStatus::judged }));
    form.clientId = QString();
    // Clearing the client on the form removes a client the stored case had.
    EXPECT_EQ(caseToStore(kStored, form).clientId, std::nullopt);
    // The form shows no client as ""; a stored "" is not turned into an absent client.
    const LegalCase blankClient = kStored.copyWith({ .clientId = QString() });
    // When the stored client id was already "", the form's "" keeps it as "" instead of making it
    // absent.
    EXPECT_EQ(caseToStore(blankClient, caseFormOf(blankClient)), blankClient);
}

TEST(CaseTypeChoicesTest, OlderTypesOnlyWhenChosen)
{
    // There are 17 base choices, and civil is not among them. civil and criminal are added last
    // only when the case already holds one of them, which makes 18.
    EXPECT_EQ(caseTypeChoices(CaseType::labor).size(), 17);
    EXPECT_FALSE(caseTypeChoices(CaseType::labor).contains(CaseType::civil));
    EXPECT_EQ(caseTypeChoices(CaseType::civil).size(), 18);
    EXPECT_EQ(caseTypeChoices(CaseType::civil).last(), CaseType::civil);
    EXPECT_EQ(caseTypeChoices(CaseType::criminal).last(), CaseType::criminal);
}

class CaseEditorTest : public test::ProviderTest {
protected:
    bool waitLoaded(CaseEditor& editor)
    {
        // Waits only for a load, since a new case is loaded at once.
        return test::spinUntil([&] { return editor.loaded(); });
    }
    bool saveAndWait(CaseEditor& editor, bool& wasNew)
    {
        QSignalSpy spy(&editor, &CaseEditor::saved);
        editor.save();
        if (!test::spinUntil([&] { return spy.count() > 0; }))
            return false;
        // The first argument of saved says whether the save added a new case.
        wasNew = spy.first().first().toBool();
        return true;
    }
};

TEST_F(CaseEditorTest, NewCaseIsAddedWithTheNewNote)
{
    CaseEditor editor(*container);
    editor.open(QString());
    // A new case loads at once and is not dirty until a field is set.
    ASSERT_TRUE(editor.loaded());
    EXPECT_TRUE(editor.isNew());
    EXPECT_FALSE(editor.dirty());
    editor.setField(&CaseForm::caseNumber, QStringLiteral(" 77 "));
    EXPECT_TRUE(editor.dirty());
    bool wasNew = false;
    ASSERT_TRUE(saveAndWait(editor, wasNew));
    EXPECT_TRUE(wasNew);
    const auto cases = settled(allCasesProvider);
    ASSERT_EQ(cases.size(), 1);
    // The number set as " 77 " is stored trimmed.
    EXPECT_EQ(cases.first().caseNumber, QStringLiteral("77"));
}

TEST_F(CaseEditorTest, ExistingCaseIsLoadedAndSavedInPlace)
{
    test::await(container->read(casesControllerProvider)->add(kStored));
    // The detail screen's lookup, read before the edit, shows the edit afterwards.
    ASSERT_EQ(settled(caseByIdProvider(kStored.id))->status, CaseStatus::underReview);
    CaseEditor editor(*container);
    editor.open(kStored.id);
    ASSERT_TRUE(waitLoaded(editor));
    EXPECT_FALSE(editor.isNew());
    EXPECT_EQ(editor.form().fileNumber, QStringLiteral("F1"));
    EXPECT_EQ(editor.form().clientId, QStringLiteral("gone"));
    // kStored holds civil, so its own type is added to the 17 base choices.
    EXPECT_EQ(editor.caseTypeOptions().size(), 18);
    EXPECT_FALSE(editor.dirty());
    editor.setField(&CaseForm::status, int(CaseStatus::closed));
    bool wasNew = true;
    ASSERT_TRUE(saveAndWait(editor, wasNew));
    EXPECT_FALSE(wasNew);
    // The lookup read before the edit is polled until it shows the new status.
    EXPECT_TRUE(test::spinUntil([&] {
        const auto state = container->read(caseByIdProvider(kStored.id));
        return !state.loading && state.value && *state.value && (*state.value)->status == CaseStatus::closed;
    }));
    // Full equality shows the save changed only the status and kept every field the form does not
    // show.
    EXPECT_EQ(*settled(caseByIdProvider(kStored.id)), kStored.copyWith({ .status = CaseStatus::closed }));
}

// QML writes the whole form back after each field it sets: only a changed form makes the editor
// dirty and says the form changed.
TEST_F(CaseEditorTest, OnlyAChangedFormWrittenBackCounts)
{
    test::await(container->read(casesControllerProvider)->add(kStored));
    CaseEditor editor(*container);
    editor.open(kStored.id);
    ASSERT_TRUE(waitLoaded(editor));
    QSignalSpy formChanged(&editor, &CaseEditor::formChanged);
    QSignalSpy stateChanged(&editor, &CaseEditor::stateChanged);
    // Writing back an identical form must not mark the editor dirty or emit any signal.
    ASSERT_TRUE(editor.setProperty("form", QVariant::fromValue(editor.form())));
    EXPECT_FALSE(editor.dirty());
    EXPECT_EQ(formChanged.count(), 0);
    EXPECT_EQ(stateChanged.count(), 0);

    CaseForm edited = editor.property("form").value<CaseForm>();
    edited.subject = QStringLiteral("بيع");
    // A form that really changed gives exactly one formChanged and one stateChanged, and makes the
    // editor dirty.
    ASSERT_TRUE(editor.setProperty("form", QVariant::fromValue(edited)));
    EXPECT_TRUE(editor.dirty());
    EXPECT_EQ(formChanged.count(), 1);
    EXPECT_EQ(stateChanged.count(), 1);
    bool wasNew = true;
    ASSERT_TRUE(saveAndWait(editor, wasNew));
    const auto stored = test::await(container->read(casesRepositoryProvider)->byId(kStored.id));
    // The stored case differs from kStored only in the one field edited.
    EXPECT_EQ(stored, kStored.copyWith({ .subject = QStringLiteral("بيع") }));
}

TEST_F(CaseEditorTest, UnknownIdOpensANewCaseUnderAFreshId)
{
    CaseEditor editor(*container);
    // An id that matches no case opens the editor as a new case.
    editor.open(QStringLiteral("no-such-id"));
    ASSERT_TRUE(waitLoaded(editor));
    EXPECT_TRUE(editor.isNew());
    bool wasNew = false;
    ASSERT_TRUE(saveAndWait(editor, wasNew));
    EXPECT_TRUE(wasNew);
    const auto cases = settled(allCasesProvider);
    ASSERT_EQ(cases.size(), 1);
    // The case is added under a freshly made id, not under the id that was asked for.
    EXPECT_NE(cases.first().id, QStringLiteral("no-such-id"));
}

// Whole numbers from QML that name no value leave the form as it was, so no unreadable value is
// ever stored.
TEST_F(CaseEditorTest, OutOfRangeEnumNumbersAreIgnored)
{
    CaseEditor editor(*container);
    editor.open(QString());
    // A valid court is set first so it can be shown to survive the bad numbers.
    editor.setField(&CaseForm::court, int(Court::cassation));
    for (int bad : { -1, 99, 1000 }) {
        editor.setField(&CaseForm::court, bad);
        editor.setField(&CaseForm::caseType, bad);
        editor.setField(&CaseForm::clientRole, bad);
        editor.setField(&CaseForm::status, bad);
    }
    // Court keeps the valid value set before, and the other fields keep the defaults of a new
    // form.
    EXPECT_EQ(editor.form().court, int(Court::cassation));
    EXPECT_EQ(editor.form().caseType, CaseForm {}.caseType);
    EXPECT_EQ(editor.form().clientRole, CaseForm {}.clientRole);
    EXPECT_EQ(editor.form().status, CaseForm {}.status);
}

TEST_F(CaseEditorTest, FailedStoreKeepsTheFormAndAllowsAnotherTry)
{
    CaseEditor editor(*container);
    editor.open(QString());
    editor.setField(&CaseForm::subject, QStringLiteral("بيع"));
    // The database closes after the field is set, so only the store fails.
    test::await(database->close());
    QSignalSpy failed(&editor, &CaseEditor::saveFailed);
    QSignalSpy saved(&editor, &CaseEditor::saved);
    editor.save();
    EXPECT_TRUE(editor.saving());
    // One failure and no saved signal show that the second save started no store.
    editor.save(); // ignored while the first store runs
    ASSERT_TRUE(test::spinUntil([&] { return failed.count() > 0; }));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(saved.count(), 0);
    EXPECT_FALSE(editor.saving());
    // The case is still new and keeps the subject, so another save can be tried.
    EXPECT_TRUE(editor.isNew());
    EXPECT_EQ(editor.form().subject, QStringLiteral("بيع"));
}

TEST_F(CaseEditorTest, VisibleCasesFollowQueryAndFilter)
{
    for (const LegalCase& c : kCases)
        test::await(container->read(casesControllerProvider)->add(c));
    // With no query and no filter, every stored case is visible.
    EXPECT_EQ(settled(visibleCasesProvider).size(), kCases.size());
    container->notifier(casesSearchProvider).set(QStringLiteral(" 12 "));
    container->notifier(casesFilterProvider).setCourt(int(Court::cassation));
    // The search " 12 " and the cassation filter leave c and a. This expects c before a, the
    // reverse of their order in kCases, and polls until the provider settles on that.
    EXPECT_TRUE(test::spinUntil([&] {
        const auto state = container->read(visibleCasesProvider);
        return !state.loading && state.value && idsOf(*state.value) == QStringList { "c", "a" };
    }));
}

} // namespace
} // namespace bervasto
