/*
 * Tests client creation and labels, the free-text filter searchClients, and the repository's live
 * lists written through ClientsController. The search cases run one fixed list of four clients
 * against a table of texts. Each case names the clients it expects back, in list order. The
 * repository tests share a FeatureTest fixture whose SetUp builds the repository first, because
 * the controller is given that repository. Each write is awaited before a live list is read, so
 * the read sees the write.
 */
#include "features/clients/application/clients_controller.h"
#include "features/clients/application/clients_search.h"
#include "features/clients/data/clients_repository.h"

#include "feature_test_support.h"

#include <gtest/gtest.h>

#include <ostream>

namespace bervasto {
namespace {

TEST(ClientTest, CreateKeepsTheNameAsGiven)
{
    // Leading and trailing blanks stay in the name, so create does no trimming; the id is a fresh
    // UUID v4, so two creates with the same name get different ids.
    const Client c = Client::create(QStringLiteral("  x "));
    EXPECT_EQ(c, (Client { .id = c.id, .name = QStringLiteral("  x "), .type = ClientType::individual }));
    EXPECT_TRUE(test::isUuidV4(c.id));
    EXPECT_NE(Client::create(QStringLiteral("  x ")).id, c.id);
    EXPECT_TRUE(c.toString().startsWith(QStringLiteral("Client(id: ")));
    // A new client is not starred, and toString ends with that flag.
    EXPECT_TRUE(c.toString().endsWith(QStringLiteral(", isStarred: false)")));
}

TEST(ClientTest, LabelsOfTypesAndCompanyForms)
{
    EXPECT_EQ(label(ClientType::individual), QStringLiteral("فرد"));
    EXPECT_EQ(label(ClientType::company), QStringLiteral("شركة"));
    // Expected labels in the order enumValues yields CompanyForm values, so adding or reordering a
    // form changes this list.
    const QStringList forms { QStringLiteral("مساهمة"), QStringLiteral("توصية بالأسهم"),
        QStringLiteral("ذات مسؤولية محدودة"), QStringLiteral("تضامن"), QStringLiteral("توصية بسيطة"),
        QStringLiteral("شخص واحد"), QStringLiteral("منشأة فردية") };
    QStringList shown;
    for (CompanyForm f : enumValues<CompanyForm>())
        shown.append(label(f));
    EXPECT_EQ(shown, forms);
}

// One row of the search table: name labels the instance, text is what is typed, and found holds
// the expected names.
struct SearchCase {
    const char* name;
    QString text;
    QStringList found; // names, in list order
    // Printing only the name makes gtest show the case name in failure output instead of the
    // struct's raw bytes.
    friend void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }
};

class ClientSearchTest : public ::testing::TestWithParam<SearchCase> {
protected:
    // Every client gets the same national id, email, address, notes and contact person, so the
    // cases that search for those texts prove those fields are not searched; only name and phone
    // differ.
    static Client client(const char* name, std::optional<QString> phone = {})
    {
        Client c = Client::create(QString::fromUtf8(name)).copyWith({ .phone = std::move(phone) });
        return c.copyWith({ .nationalId = QStringLiteral("29801011234567"),
            .email = QStringLiteral("someone@example.com"),
            .address = QStringLiteral("شارع النيل"),
            .notes = QStringLiteral("ملاحظة سرية"),
            .contactPerson = QStringLiteral("وكيل") });
    }
};

TEST_P(ClientSearchTest, MatchesNameOrPhoneExactly)
{
    const QList<Client> clients { client("محمد أحمد", QStringLiteral("0101 555")), client("Ali Hassan"),
        client("ali", QStringLiteral("0123")), client("سارة") };
    QStringList names;
    for (const Client& c : searchClients(clients, GetParam().text))
        names.append(c.name);
    EXPECT_EQ(names, GetParam().found);
}

// Worked cases: "  ali\t" is trimmed to "ali", and because matching is case sensitive it finds
// "ali" but not "Ali Hassan". "1 5" finds "0101 555" because the inner blank is kept. "احمد" finds
// nothing because the stored name is spelled with أ and letter forms are not folded.
INSTANTIATE_TEST_SUITE_P(Texts, ClientSearchTest,
    ::testing::Values(SearchCase { "empty_shows_all", QString(), { "محمد أحمد", "Ali Hassan", "ali", "سارة" } },
        SearchCase { "blanks_show_all", QStringLiteral("   "), { "محمد أحمد", "Ali Hassan", "ali", "سارة" } },
        SearchCase { "part_of_the_name", QStringLiteral("أحمد"), { "محمد أحمد" } },
        SearchCase { "case_sensitive", QStringLiteral("Ali"), { "Ali Hassan" } },
        SearchCase { "trimmed", QStringLiteral("  ali\t"), { "ali" } },
        SearchCase { "phone", QStringLiteral("0101"), { "محمد أحمد" } },
        SearchCase { "phone_inner_blank_kept", QStringLiteral("1 5"), { "محمد أحمد" } },
        SearchCase { "arabic_digits_are_not_latin", QStringLiteral("٠١٠"), {} },
        SearchCase { "national_id_not_searched", QStringLiteral("29801"), {} },
        SearchCase { "email_not_searched", QStringLiteral("example"), {} },
        SearchCase { "address_not_searched", QStringLiteral("النيل"), {} },
        SearchCase { "notes_not_searched", QStringLiteral("سرية"), {} },
        SearchCase { "contact_not_searched", QStringLiteral("وكيل"), {} },
        SearchCase { "no_folding_of_letter_forms", QStringLiteral("احمد"), {} }),
    [](const auto& info) { return std::string(info.param.name); });

class ClientsRepositoryTest : public test::FeatureTest {
protected:
    void SetUp() override
    {
        FeatureTest::SetUp();
        repo = make<ClientsRepository>();
        controller = std::make_shared<ClientsController>(repo);
    }
    // Writes through the controller and waits, then returns the client as written so tests can
    // compare it with stored rows.
    Client add(const QString& name, ClientType type = ClientType::individual, bool starred = false) const
    {
        Client c = Client::create(name).copyWith({ .type = type, .isStarred = starred });
        test::await(controller->add(c));
        return c;
    }
    static QStringList names(const RowList<Client>& clients)
    {
        QStringList out;
        for (const Client& c : clients)
            out.append(c.name);
        return out;
    }

    std::shared_ptr<ClientsRepository> repo;
    std::shared_ptr<ClientsController> controller;
};

// Expected order follows raw bytes rather than locale collation: uppercase Latin comes before
// lowercase, Latin before Arabic, and أ (U+0623) before ا (U+0627).
TEST_F(ClientsRepositoryTest, NamesAreInByteOrder)
{
    for (const char* name : { "b", "B", "a", "أحمد", "Zed", "ابراهيم" })
        add(QString::fromUtf8(name));
    EXPECT_EQ(names(test::firstValue(repo->watchAll())), (QStringList { "B", "Zed", "a", "b", "أحمد", "ابراهيم" }));
}

// Starred and company are filtered independently: a starred individual shows only in the starred
// list. The removed starred company drops from both lists, and both lists stay sorted by name.
TEST_F(ClientsRepositoryTest, CompaniesAndStarredAreFilteredLiveLists)
{
    add(QStringLiteral("شركة ب"), ClientType::company, true);
    add(QStringLiteral("فرد"), ClientType::individual, true);
    const Client gone = add(QStringLiteral("شركة أ"), ClientType::company, true);
    add(QStringLiteral("شركة ج"), ClientType::company);
    test::await(controller->remove(gone.id));

    EXPECT_EQ(names(test::firstValue(repo->watchCompanies())), (QStringList { "شركة ب", "شركة ج" }));
    EXPECT_EQ(names(test::firstValue(repo->watchStarred())), (QStringList { "شركة ب", "فرد" }));
}

// The second add reuses read's id, so it overwrites the stored row with name "y" and no company
// form. setStarred is then given read (name "x", llc), and the stored row matches read, so
// setStarred writes the whole client it is given, not just the flag.
TEST_F(ClientsRepositoryTest, SetStarredWritesEveryFieldAndTheFlag)
{
    const Client read = add(QStringLiteral("x")).copyWith({ .companyForm = CompanyForm::llc });
    test::await(controller->add(read.copyWith({ .name = QStringLiteral("y"), .companyForm = absent })));

    test::await(controller->setStarred(read, true));

    const auto row = rowOf(database->clients(), read.id);
    EXPECT_TRUE(row->isStarred);
    EXPECT_EQ(ClientsRepository::toEntity(*row), read.copyWith({ .isStarred = true }));
    EXPECT_EQ(names(test::firstValue(repo->watchStarred())), QStringList { "x" });
}

// The case row is inserted with raw SQL and points at the client through client_id; removing the
// client must neither clear that link nor soft-delete the case.
TEST_F(ClientsRepositoryTest, DeletingAClientLeavesItsCasesAlone)
{
    const Client c = add(QStringLiteral("x"));
    direct(QStringLiteral("INSERT INTO cases (id, updated_at, device_id, court, case_type, client_role, status, "
                          "client_id) VALUES ('case-1', '1:0:d', 'd', 'partial', 'civil', 'plaintiff', "
                          "'underReview', ?)"),
        { SqlValue(c.id) });
    test::await(controller->remove(c.id));
    EXPECT_EQ(rowOf(database->cases(), QStringLiteral("case-1"))->clientId, c.id);
    EXPECT_FALSE(rowOf(database->cases(), QStringLiteral("case-1"))->isDeleted);
}

} // namespace
} // namespace bervasto
