#include "features/cases/domain/legal_case.h"
#include "features/clients/domain/client.h"
#include "features/process_servers/domain/process_server.h"
#include "features/search/application/global_search.h"
#include "features/tasks/domain/task.h"

#include <gtest/gtest.h>

namespace bervasto {
namespace {

// The office the cases below search: two cases, two clients, a process server, a task.
struct Office {
    QList<LegalCase> cases;
    QList<Client> clients;
    QList<ProcessServer> servers;
    QList<Task> tasks;

    Office()
    {
        LegalCase numbered = LegalCase::create();
        numbered.id = QStringLiteral("c1");
        numbered.caseNumber = QStringLiteral("A123");
        numbered.year = QStringLiteral("2024");
        numbered.subject = QStringLiteral("إيجار");
        LegalCase unnumbered = LegalCase::create();
        unnumbered.id = QStringLiteral("c2");
        unnumbered.subject = QStringLiteral("تعويض Zed");
        cases = { numbered, unnumbered };

        Client byPhone = Client::create(QStringLiteral("أحمد"));
        byPhone.id = QStringLiteral("k1");
        byPhone.phone = QStringLiteral("0123");
        Client plain = Client::create(QStringLiteral("zed"));
        plain.id = QStringLiteral("k2");
        clients = { byPhone, plain };

        ProcessServer server = ProcessServer::create(QStringLiteral("محمود"));
        server.id = QStringLiteral("s1");
        server.area = QStringLiteral("شبرا 123");
        servers = { server };

        Task task = Task::create(QStringLiteral("مذكرة 123"));
        task.id = QStringLiteral("t1");
        tasks = { task };
    }

    QStringList keys(const QString& query) const
    {
        QStringList out;
        for (const SearchRow& row : searchResults(searchCorpus(cases, clients, servers, tasks), query))
            out.append(row.key());
        return out;
    }
};

TEST(GlobalSearch, MatchesTheNamedFieldsExactlyInGroupOrder)
{
    const Office office;
    struct Case {
        const char* query;
        QStringList keys;
    };
    const Case cases[] = {
        { "", {} },
        { "   ", {} },
        // Every group, in its fixed order, whatever the text: number, phone, area, title.
        { "  123 ",
            { "cases:header", "cases:c1", "clients:header", "clients:k1", "processServers:header", "processServers:s1",
                "tasks:header", "tasks:t1" } },
        // No folding of digits, case or letter forms.
        { "١٢٣", {} },
        { "a123", {} },
        { "zed", { "clients:header", "clients:k2" } },
        { "Zed", { "cases:header", "cases:c2" } },
        { "إيجار", { "cases:header", "cases:c1" } },
        // The year is not searched; an absent field never matches.
        { "2024", {} },
        { "لا شيء", {} },
    };
    for (const Case& c : cases) {
        QStringList expected;
        for (const QString& k : c.keys)
            expected.append(k);
        EXPECT_EQ(office.keys(QString::fromUtf8(c.query)), expected) << c.query;
    }
}

TEST(GlobalSearch, TitlesAndSubtitlesAsListed)
{
    const Office office;
    const QList<SearchRow> corpus = searchCorpus(office.cases, office.clients, office.servers, office.tasks);
    // A case without a number, found by its subject.
    const QList<SearchRow> rows = searchResults(corpus, QStringLiteral("تعويض"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].header);
    EXPECT_EQ(rows[0].title, QStringLiteral("الدعاوى"));
    EXPECT_EQ(rows[1].title, QStringLiteral("دعوى"));
    EXPECT_EQ(rows[1].subtitle, QStringLiteral("تعويض Zed"));
    const QList<SearchRow> task = searchResults(corpus, QStringLiteral("مذكرة"));
    ASSERT_EQ(task.size(), 2);
    EXPECT_EQ(task[0].title, QStringLiteral("المهام"));
    EXPECT_EQ(task[1].title, QStringLiteral("مذكرة 123"));
    EXPECT_TRUE(task[1].subtitle.isEmpty());

    const QList<SearchRow> numbered
        = searchResults(searchCorpus(office.cases, office.clients, office.servers, office.tasks), QStringLiteral("A1"));
    ASSERT_EQ(numbered.size(), 2);
    EXPECT_EQ(numbered[1].title, QStringLiteral("دعوى A١٢٣")); // the year left out
    const QList<SearchRow> phone
        = searchResults(searchCorpus(office.cases, office.clients, office.servers, office.tasks), QStringLiteral("01"));
    ASSERT_EQ(phone.size(), 2);
    EXPECT_EQ(phone[1].subtitle, QStringLiteral("٠١٢٣"));
}

TEST(GlobalSearch, AnEmptyListHasNoHeader)
{
    Office office;
    office.tasks.clear();
    EXPECT_EQ(office.keys(QStringLiteral("123")),
        QStringList({ "cases:header", "cases:c1", "clients:header", "clients:k1", "processServers:header",
            "processServers:s1" }));
}

} // namespace
} // namespace bervasto
