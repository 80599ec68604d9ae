// The clients list's colours, initials and counts, and the client editor.

#include "features/clients/application/clients_controller.h"
#include "features/clients/application/clients_providers.h"
#include "features/clients/data/clients_repository.h"
#include "features/clients/presentation/client_editor.h"
#include "features/clients/presentation/client_list.h"

#include "feature_test_support.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace bervasto {
namespace {

struct HashRow {
    QString text;
    quint32 hash;
    quint32 color;
};

class AvatarColorTest : public ::testing::TestWithParam<HashRow> { };

TEST_P(AvatarColorTest, HashAndPaletteEntry)
{
    // The hash is taken from the name exactly as given, with no trimming, and the colour is
    // checked separately so that a change to either one fails the row.
    EXPECT_EQ(nameHash(GetParam().text), GetParam().hash);
    EXPECT_EQ(avatarColor(GetParam().text), GetParam().color);
}

// The empty string gives hash 1: with no code units h stays 0 through every step, and the zero
// result is replaced by 1. The Arabic rows check that the hash is taken over UTF-16 units above
// the ASCII range.
INSTANTIATE_TEST_SUITE_P(Examples, AvatarColorTest,
    ::testing::Values(HashRow { QString(), 1, 0xFF2E7D32 }, HashRow { QStringLiteral("a"), 170824770, 0xFF1B4D8F },
        HashRow { QStringLiteral("abc"), 756227931, 0xFF00695C },
        HashRow { QStringLiteral("محمد"), 169556508, 0xFF1B4D8F },
        HashRow { QStringLiteral("شركة النور"), 1041561778, 0xFFAD1457 }));

TEST(AvatarColorTest, BlanksCountAndOutsideTheBasicPlaneGivesTwoUnits)
{
    // A leading blank changes the hash, so a caller must trim names itself before hashing them if
    // it wants matching colours.
    EXPECT_NE(nameHash(QStringLiteral(" a")), nameHash(QStringLiteral("a")));
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    // A code point outside the basic plane is two UTF-16 units, so the hash below runs two rounds
    // rather than one.
    ASSERT_EQ(emoji.size(), 2);
    quint32 h = 0;
    // Each unit is added, then mixed by a left shift of 10 and a right shift of 6. This is
    // recomputed here so that nameHash is shown to work on the units and not on the code point.
    for (const char16_t u : { emoji.at(0).unicode(), emoji.at(1).unicode() }) {
        h += u;
        h += h << 10;
        h ^= h >> 6;
    }
    // Final mixing follows, then the result is masked to 30 bits. A result of zero becomes 1, so
    // nameHash never returns 0.
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    EXPECT_EQ(nameHash(emoji), (h & 0x3FFFFFFF) ? (h & 0x3FFFFFFF) : 1);
}

TEST(InitialTest, Rows)
{
    // A blank or empty name gets the same fixed placeholder character, while leading blanks before
    // a real name are skipped to reach its first letter.
    EXPECT_EQ(initialOf(QStringLiteral("   ")), QStringLiteral("؟"));
    EXPECT_EQ(initialOf(QString()), QStringLiteral("؟"));
    EXPECT_EQ(initialOf(QStringLiteral("  سامي")), QStringLiteral("س"));
}

TEST(CasesLabelTest, Rows)
{
    // Counts 0, 1 and 2 have their own wordings. From 3 upward the count is written in
    // Arabic-Indic digits, and 11 and 12 keep the same plural form as 3.
    const std::vector<std::pair<int, QString>> rows { { 0, QStringLiteral("لا توجد دعاوى") },
        { 1, QStringLiteral("دعوى واحدة") }, { 2, QStringLiteral("دعويان") }, { 3, QStringLiteral("٣ دعاوى") },
        { 11, QStringLiteral("١١ دعاوى") }, { 12, QStringLiteral("١٢ دعاوى") } };
    for (const auto& [count, text] : rows)
        EXPECT_EQ(casesLabel(count), text) << count;
}

TEST(CaseCountsTest, CasesWithoutAClientCountForNobody)
{
    // Two cases name client "k" and the third has no client. The map gets no entry for the third
    // case rather than an empty-key entry, so its size is 1.
    const QList<LegalCase> cases { LegalCase::create().copyWith({ .clientId = QStringLiteral("k") }),
        LegalCase::create().copyWith({ .clientId = QStringLiteral("k") }), LegalCase::create() };
    const auto counts = caseCounts(cases);
    EXPECT_EQ(counts.value(QStringLiteral("k")), 2);
    EXPECT_EQ(counts.size(), 1);
}

// This is a fully filled company used as the starting point for both round-trip checks below.
const Client kCompany = Client::create(QStringLiteral("شركة النور"))
                            .copyWith({ .type = ClientType::company,
                                .phone = QStringLiteral("0100 123"),
                                .companyForm = CompanyForm::llc,
                                .contactPerson = QStringLiteral("هالة"),
                                .contactPhone = QStringLiteral("0122"),
                                .isStarred = true });

TEST(ClientToStoreTest, NewClientTrimmedWithBlanksAbsent)
{
    ClientForm form;
    form.name = QStringLiteral("  سامي  ");
    form.phone = QStringLiteral("   ");
    form.email = QStringLiteral(" x@y ");
    // The form is left as an individual (isCompany defaults to false), so the contact person must
    // be dropped on store even though it is set.
    form.contactPerson = QStringLiteral("hidden");
    // Passing nullopt as the existing client means a new one is made, which gets a fresh UUIDv4
    // id, individual type and no star.
    const Client c = clientToStore(std::nullopt, form);
    EXPECT_TRUE(test::isUuidV4(c.id));
    EXPECT_EQ(c.name, QStringLiteral("سامي"));
    // A field that is blank after trimming is stored as absent, not as an empty string.
    EXPECT_EQ(c.phone, std::nullopt);
    EXPECT_EQ(c.email, QStringLiteral("x@y"));
    EXPECT_EQ(c.contactPerson, std::nullopt);
    EXPECT_EQ(c.type, ClientType::individual);
    EXPECT_FALSE(c.isStarred);
}

TEST(ClientToStoreTest, CompanySwitchedToIndividualLosesTheCompanyFields)
{
    ClientForm form = clientFormOf(kCompany);
    form.isCompany = false;
    const Client c = clientToStore(kCompany, form);
    // Only the type and the three company-only fields change. Id, name, phone and star come from
    // kCompany unchanged.
    EXPECT_EQ(c,
        kCompany.copyWith({ .type = ClientType::individual,
            .companyForm = absent,
            .contactPerson = absent,
            .contactPhone = absent }));
    // An unchanged form round-trips to an equal client, so clientFormOf and clientToStore lose
    // nothing for a company.
    EXPECT_EQ(clientToStore(kCompany, clientFormOf(kCompany)), kCompany);
}

ClientForm namedForm(const QString& name)
{
    ClientForm form;
    form.name = name;
    return form;
}

TEST(ClientFormValidTest, BlankNameIsRefused)
{
    // Tabs count as blanks. A single letter padded with spaces is still valid.
    EXPECT_FALSE(clientFormValid(namedForm(QStringLiteral(" \t "))));
    EXPECT_TRUE(clientFormValid(namedForm(QStringLiteral(" س "))));
}

class ClientEditorTest : public test::ProviderTest {
protected:
    // This returns nullopt if saved never fires in time. Otherwise it returns the signal's two
    // arguments: whether a new client was made, and the client's id.
    std::optional<std::pair<bool, QString>> saveAndWait(ClientEditor& editor)
    {
        QSignalSpy spy(&editor, &ClientEditor::saved);
        editor.save();
        if (!test::spinUntil([&] { return spy.count() > 0; }))
            return std::nullopt;
        return std::pair { spy.first().at(0).toBool(), spy.first().at(1).toString() };
    }
};

TEST_F(ClientEditorTest, PresetTypeStartsTheFormAsACompany)
{
    const std::vector<std::pair<QString, bool>> rows { { QStringLiteral("company"), true },
        { QStringLiteral("individual"), false }, { QString(), false } };
    for (const auto& [preset, company] : rows) {
        // Each row uses a fresh editor so that no preset carries over.
        ClientEditor editor(*container);
        // An empty id opens a new client. It is loaded at once with no wait, and applying the
        // preset does not mark the form dirty.
        editor.open(QString(), preset);
        EXPECT_TRUE(editor.loaded());
        EXPECT_EQ(editor.form().isCompany, company) << preset.toStdString();
        EXPECT_FALSE(editor.dirty());
    }
}

TEST_F(ClientEditorTest, BlankNameShowsTheMessageAndStoresNothing)
{
    ClientEditor editor(*container);
    editor.open(QString());
    EXPECT_EQ(editor.nameError(), QString());
    editor.setField(&ClientForm::name, QStringLiteral("   "));
    // Validation stops the save synchronously. The error appears and saving never starts.
    editor.save();
    EXPECT_EQ(editor.nameError(), QStringLiteral("الاسم مطلوب"));
    EXPECT_FALSE(editor.saving());
    // Writes run in turn: once a named client of another sheet is stored, a store of the blank one
    // would show too.
    ClientEditor named(*container);
    named.open(QString());
    named.setField(&ClientForm::name, QStringLiteral("سعيد"));
    ASSERT_TRUE(saveAndWait(named));
    // Exactly one client is stored, the named one, which proves the blank save wrote nothing.
    const auto clients = settled(allClientsProvider);
    ASSERT_EQ(clients.size(), 1);
    EXPECT_EQ(clients.first().name, QStringLiteral("سعيد"));
}

TEST_F(ClientEditorTest, CompanyCreatedAndEditedInPlace)
{
    ClientEditor editor(*container);
    editor.open(QString(), QStringLiteral("company"));
    editor.setField(&ClientForm::name, QStringLiteral(" شركة الأمل "));
    editor.setField(&ClientForm::companyForm, int(CompanyForm::jointStock));
    const auto saved = saveAndWait(editor);
    ASSERT_TRUE(saved);
    // true on the first save marks a creation. The second save further down reports false for the
    // same id.
    EXPECT_TRUE(saved->first);
    const auto clients = settled(allClientsProvider);
    ASSERT_EQ(clients.size(), 1);
    EXPECT_EQ(clients.first().name, QStringLiteral("شركة الأمل"));
    EXPECT_EQ(clients.first().type, ClientType::company);
    EXPECT_EQ(clients.first().companyForm, CompanyForm::jointStock);
    EXPECT_EQ(clients.first().id, saved->second);

    ClientEditor again(*container);
    again.open(saved->second);
    // An existing id loads asynchronously, unlike a new form, so the test spins until it is
    // loaded.
    ASSERT_TRUE(test::spinUntil([&] { return again.loaded(); }));
    EXPECT_FALSE(again.isNew());
    EXPECT_EQ(again.form().companyForm, int(CompanyForm::jointStock));
    again.setField(&ClientForm::phone, QStringLiteral(" 0100 "));
    const auto second = saveAndWait(again);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->first);
    EXPECT_EQ(second->second, saved->second);
    // The provider's list updates after the write, so the test polls until the trimmed phone
    // shows.
    EXPECT_TRUE(test::spinUntil([&] {
        const auto list = container->read(allClientsProvider);
        return list.value && list.value->size() == 1 && list.value->first().phone == QStringLiteral("0100");
    }));
}

TEST_F(ClientEditorTest, UnknownIdSavesANewClient)
{
    ClientEditor editor(*container);
    // The id names no stored client. The editor still finishes loading, then treats the form as
    // new.
    editor.open(QStringLiteral("missing"));
    ASSERT_TRUE(test::spinUntil([&] { return editor.loaded(); }));
    EXPECT_TRUE(editor.isNew());
    editor.setField(&ClientForm::name, QStringLiteral("نادر"));
    const auto saved = saveAndWait(editor);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->first);
    // The save makes a fresh id instead of reusing the unknown one.
    EXPECT_NE(saved->second, QStringLiteral("missing"));
}

TEST_F(ClientEditorTest, SavedClientSurvivesReopeningTheFile)
{
    ClientEditor editor(*container);
    editor.open(QString(), QStringLiteral("company"));
    editor.setField(&ClientForm::name, QStringLiteral("شركة الأمل"));
    editor.setField(&ClientForm::contactPhone, QStringLiteral(" 0122 "));
    const auto saved = saveAndWait(editor);
    ASSERT_TRUE(saved);
    // The container is released before the database is closed, so no provider still holds it.
    // Reading back through a new repository proves the data reached the file.
    container.reset();
    test::await(database->close());
    const auto reopened = open();
    const auto client = test::await(ClientsRepository(reopened, hlc, test::kDevice).byId(saved->second));
    ASSERT_TRUE(client);
    EXPECT_EQ(client->name, QStringLiteral("شركة الأمل"));
    EXPECT_EQ(client->type, ClientType::company);
    EXPECT_EQ(client->contactPhone, QStringLiteral("0122"));
    test::await(reopened->close());
}

TEST_F(ClientEditorTest, SwitchingTypeAndBackStillCountsAsAChange)
{
    ClientEditor editor(*container);
    editor.open(QString());
    editor.setField(&ClientForm::isCompany, true);
    // Switching the type and back leaves dirty set, so dirtiness here is not judged by comparing
    // the form with how it opened.
    editor.setField(&ClientForm::isCompany, false);
    EXPECT_TRUE(editor.dirty());
}

} // namespace
} // namespace bervasto
