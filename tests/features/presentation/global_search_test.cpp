/*
 * Checks global search over a small fixed office. searchCorpus turns the cases, clients, process
 * servers and tasks into one RowList of SearchRow, and searchResults filters it by a query into
 * groups, each led by a header row, with keys of the form group:id. SearchCorpusKeeper is fed
 * lists that may record which rows were kept from the previous run, and after each of a series of
 * changes it is compared with a corpus built whole. SearchMatcher runs searches on a worker and
 * reports through a listener; the last test checks that rows from an earlier, slower query never
 * replace those of a later one.
 */
#include "features/cases/domain/legal_case.h"
#include "features/clients/domain/client.h"
#include "features/process_servers/domain/process_server.h"
#include "features/search/application/global_search.h"
#include "features/search/application/search_matcher.h"
#include "features/tasks/domain/task.h"

#include "support/run.h"

#include <gtest/gtest.h>

#include <QSemaphore>

#include <algorithm>
#include <functional>
#include <ostream>

namespace bervasto {
namespace {

// The office the cases below search: two cases, two clients, a process server, a task.
struct Office {
    // Each list feeds one result group; tests may edit these before calling keys, since keys reads
    // them afresh.
    QList<LegalCase> cases;
    QList<Client> clients;
    QList<ProcessServer> servers;
    QList<Task> tasks;

    // The ids are set by hand so the expected keys can name them, and "123" is placed in a case
    // number, a phone, a process server's area and a task title so that one query reaches every
    // group.
    Office()
    {
        LegalCase numbered = LegalCase::create();
        numbered.id = QStringLiteral("c1");
        numbered.caseNumber = QStringLiteral("A123");
        numbered.year = QStringLiteral("2024");
        numbered.subject = QStringLiteral("إيجار");
        // The second case has no number or year, and its subject holds "Zed" with a capital
        // against the client "zed", so the two are told apart only by letter case.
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

    // Builds the corpus from the current lists on every call and returns the key of each result
    // row, headers included, in result order; an empty list means nothing matched.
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
    // Each entry pairs a query with the exact keys expected, in order; an empty key list means no
    // rows at all, not even headers.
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
        // Queries are held as UTF-8 C strings, so fromUtf8 is needed for the Arabic ones; the raw
        // query goes into any failure message.
        EXPECT_EQ(office.keys(QString::fromUtf8(c.query)), expected) << c.query;
    }
}

TEST(GlobalSearch, TitlesAndSubtitlesAsListed)
{
    const Office office;
    const RowList<SearchRow> corpus = searchCorpus(office.cases, office.clients, office.servers, office.tasks);
    // A case without a number, found by its subject.
    const QList<SearchRow> rows = searchResults(corpus, QStringLiteral("تعويض"));
    // A header and then the one case, since that subject word appears only in the unnumbered case.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].header);
    EXPECT_EQ(rows[0].title, QStringLiteral("الدعاوى"));
    // The case row's title carries no number because this case has none; its subject goes to the
    // subtitle.
    EXPECT_EQ(rows[1].title, QStringLiteral("دعوى"));
    EXPECT_EQ(rows[1].subtitle, QStringLiteral("تعويض Zed"));
    const QList<SearchRow> task = searchResults(corpus, QStringLiteral("مذكرة"));
    ASSERT_EQ(task.size(), 2);
    EXPECT_EQ(task[0].title, QStringLiteral("المهام"));
    EXPECT_EQ(task[1].title, QStringLiteral("مذكرة 123"));
    // A task row shows its title alone, with an empty subtitle.
    EXPECT_TRUE(task[1].subtitle.isEmpty());

    const QList<SearchRow> numbered
        = searchResults(searchCorpus(office.cases, office.clients, office.servers, office.tasks), QStringLiteral("A1"));
    ASSERT_EQ(numbered.size(), 2);
    // "A1" is found inside the stored "A123", yet the title shows the number in Arabic-Indic
    // digits, so matching runs on the stored text while the shown text is converted.
    EXPECT_EQ(numbered[1].title, QStringLiteral("دعوى A١٢٣")); // the year left out
    const QList<SearchRow> phone
        = searchResults(searchCorpus(office.cases, office.clients, office.servers, office.tasks), QStringLiteral("01"));
    ASSERT_EQ(phone.size(), 2);
    // The phone is matched by its stored Latin digits and shown in Arabic-Indic digits as the
    // client row's subtitle.
    EXPECT_EQ(phone[1].subtitle, QStringLiteral("٠١٢٣"));
}

// With no tasks, "123" still reaches the other three groups, and the empty task group adds neither
// rows nor a header.
TEST(GlobalSearch, AnEmptyListHasNoHeader)
{
    Office office;
    office.tasks.clear();
    EXPECT_EQ(office.keys(QStringLiteral("123")),
        QStringList({ "cases:header", "cases:c1", "clients:header", "clients:k1", "processServers:header",
            "processServers:s1" }));
}

TEST(GlobalSearch, ATextIsNeverFoundAcrossTwoTextsOrTwoRecords)
{
    // Rows and headers keep their texts joined; a match must still lie within one text.
    Office office;
    // The second case now has the number "77" and the subject "88", two texts that sit side by
    // side in its joined search text.
    office.cases[1].caseNumber = QStringLiteral("77");
    office.cases[1].subject = QStringLiteral("88");
    office.clients[0].name = QStringLiteral("أحمد\u001Fمحمود"); // a stored text may hold the separator
    // Taken from kSearchTextSeparator so the queries below use the very character that joins
    // texts.
    const QString separator(kSearchTextSeparator);
    struct Case {
        QString query;
        QStringList keys;
    };
    // The first five queries each cross a boundary between two texts, two cases or two groups and
    // find nothing; the queries holding the separator match only the client whose own name holds
    // it.
    const Case cases[] = {
        { QStringLiteral("7788"), {} }, // a case's number and subject
        { QStringLiteral("77") + separator + QStringLiteral("88"), {} },
        { QStringLiteral("A123إيجار"), {} },
        { QStringLiteral("إيجار77"), {} }, // two cases
        { QStringLiteral("zedمحمود"), {} }, // two groups
        { QStringLiteral("أحمد") + separator + QStringLiteral("محمود"), { "clients:header", "clients:k1" } },
        { separator, { "clients:header", "clients:k1" } },
        { QStringLiteral("88"), { "cases:header", "cases:c2" } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(office.keys(c.query), c.keys) << c.query.toStdString();
}

// A watched list's next run as the database hands it over: the rows as they were shared, and
// said to be kept from `before`.
template <typename T> RowList<T> followed(const RowList<T>& before, const QList<T>& values)
{
    // For each new value an equal row is sought in before; a found one is appended as the row
    // shared from before, so it stays the same object, and any other is appended as a fresh value.
    RowList<T> out;
    std::vector<qsizetype> from;
    for (const T& value : values) {
        const auto same = std::find(before.begin(), before.end(), value);
        // from maps each new position to its old index or to -1: before [a, b, c] and values [a,
        // c, d] give [0, 2, -1].
        from.push_back(same == before.end() ? -1 : same - before.begin());
        if (same == before.end())
            out.append(value);
        else
            out.append(same.shared());
    }
    std::shared_ptr<const RowChanges> changes;
    // A before at version 0 gets no change record, so the new list reaches its reader with nothing
    // said to be kept.
    if (before.version() != 0)
        changes = std::make_shared<const RowChanges>(RowChanges { before.version(), *keptSpans(from) });
    // Each call takes a new version, so every followed list counts as a new run even when nothing
    // changed.
    out.setVersion(detail::nextRowListVersion(), std::move(changes));
    return out;
}

// The kept corpus through a series of lists equals the corpus made whole from each.
TEST(GlobalSearch, TheKeptCorpusIsTheWholeOneAfterEveryChange)
{
    const auto makeCase = [](int i, const QString& subject) {
        LegalCase c = LegalCase::create();
        c.id = QStringLiteral("c%1").arg(i);
        c.caseNumber = QString::number(100 + i);
        c.subject = subject;
        return c;
    };
    const auto makeClient = [](int i, const QString& name) {
        Client c = Client::create(name);
        c.id = QStringLiteral("k%1").arg(i);
        return c;
    };
    QList<LegalCase> cases;
    QList<Client> clients;
    for (int i = 0; i < 6; ++i) {
        cases.append(makeCase(i, QStringLiteral("موضوع %1").arg(i)));
        clients.append(makeClient(i, QStringLiteral("موكل %1").arg(i)));
    }
    QList<ProcessServer> servers { ProcessServer::create(QStringLiteral("محضر")) };
    QList<Task> tasks { Task::create(QStringLiteral("مهمة")) };
    // The first runs are made by following a default list, the same way each later run follows the
    // one before it.
    RowList<LegalCase> caseRows = followed(RowList<LegalCase>(), cases);
    RowList<Client> clientRows = followed(RowList<Client>(), clients);
    // One keeper serves every step, so each update builds on what the previous step left behind.
    SearchCorpusKeeper keeper;
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // The steps run in order and each leaves its changes in place for the next; the first two
    // change nothing at all.
    const Step steps[] = {
        { "first lists", [] {} },
        { "nothing changed", [] {} },
        { "a case's subject",
            [&] {
                // The edited case no longer equals its old row, so followed marks it new while the
                // rest are kept.
                cases[2].subject = QStringLiteral("جديد");
                caseRows = followed(caseRows, cases);
            } },
        { "a client moved and another gone",
            [&] {
                // Moving the first client to the fifth place and then dropping the third leaves
                // kept rows out of their old order and with a gap.
                clients.move(0, 4);
                clients.removeAt(2);
                clientRows = followed(clientRows, clients);
            } },
        { "a list read whole", [&] { clientRows = RowList<Client>(clients); } },
        { "every case gone",
            [&] {
                // The case list is emptied and followed, so the case group must vanish from the
                // kept corpus.
                cases.clear();
                caseRows = followed(caseRows, cases);
            } },
        { "a task added", [&] { tasks.append(Task::create(QStringLiteral("مذكرة"))); } },
        { "a case back",
            [&] {
                // A case with a new id after the list was empty: nothing can be kept from before.
                cases.append(makeCase(9, QStringLiteral("عائد")));
                caseRows = followed(caseRows, cases);
            } },
        { "no process servers", [&] { servers.clear(); } },
    };
    for (const Step& step : steps) {
        step.change();
        // Both corpora come from the same inputs, so any difference lies in what the keeper
        // reused.
        const RowList<SearchRow> kept = keeper.update(caseRows, clientRows, servers, tasks);
        const RowList<SearchRow> whole = searchCorpus(caseRows, clientRows, servers, tasks);
        ASSERT_EQ(kept.size(), whole.size()) << step.name;
        for (qsizetype i = 0; i < whole.size(); ++i) {
            EXPECT_EQ(kept[i], whole[i]) << step.name << ", row " << i;
            // joined and key are compared on their own as well, so a mismatch in either is named
            // in the failure.
            EXPECT_EQ(kept[i].joined, whole[i].joined) << step.name << ", row " << i;
            EXPECT_EQ(kept[i].key(), whole[i].key()) << step.name << ", row " << i;
        }
        // The queries reach the changed subject, the client names and the added task.
        for (const QString& query : { QStringLiteral("جديد"), QStringLiteral("موكل"), QStringLiteral("مذكرة") })
            EXPECT_EQ(searchResults(kept, query), searchResults(whole, query)) << step.name;
    }
}

struct OvertakingCase {
    const char* name;
    QString overtakenBy; // typed while the run for "1" is held on the worker
    QString last; // typed after it, when it is blank
};

// Lets googletest print a parameter by its name alone in failure messages.
void PrintTo(const OvertakingCase& c, std::ostream* os)
{
    *os << c.name;
}

class SearchMatcherTest : public ::testing::TestWithParam<OvertakingCase> { };

// The run for an earlier text finishes on the worker after a later text was typed: its rows never
// replace the later text's, and the rows shown are always those of the text shown as matched.
TEST_P(SearchMatcherTest, ALaterTextsRowsAreNeverReplacedByAnEarlierOnes)
{
    const OvertakingCase& c = GetParam();
    const Office office;
    const RowList<SearchRow> corpus = searchCorpus(office.cases, office.clients, office.servers, office.tasks);
    // The search corpus provider is overridden with the fixture's corpus, so the matcher searches
    // exactly these rows.
    di::ProviderContainer container;
    container.overrideWithValue(searchCorpusProvider, corpus);
    // held tells the test that the run for "1" has reached the worker; release lets that run go
    // on.
    QSemaphore held;
    QSemaphore release;
    // The callback runs with each text the worker takes up; for "1" it signals held and then waits
    // on release, at most a scaled 20 seconds, so a failure cannot hang the test.
    const auto matcher = SearchMatcher::make(container, [&](const QString& text) {
        if (text == QStringLiteral("1")) {
            held.release();
            release.tryAcquire(1, test::scaledMs(20000));
        }
    });
    const auto keysOf = [](const auto& rows) {
        QStringList keys;
        for (const SearchRow& row : rows)
            keys.append(row.key());
        return keys;
    };
    QStringList shownFor;
    // On every change the listener records the text shown as matched and checks that the rows
    // shown are exactly that text's search.
    const Subscription listening = matcher->addListener([&] {
        shownFor.append(matcher->matchedQuery());
        EXPECT_EQ(keysOf(matcher->get()), keysOf(searchResults(corpus, matcher->matchedQuery())))
            << "the rows shown for " << matcher->matchedQuery().toStdString();
    });

    matcher->setQuery(QStringLiteral("1"));
    ASSERT_TRUE(held.tryAcquire(1, test::scaledMs(20000))) << "the run for \"1\" never reached the worker";
    // The later text is set while the run for "1" is still held.
    matcher->setQuery(c.overtakenBy);
    if (c.overtakenBy.isEmpty()) {
        // A blank text clears at once without waiting on the worker.
        EXPECT_EQ(matcher->matchedQuery(), QString()) << "a blank text shows nothing at once";
        EXPECT_TRUE(matcher->get().isEmpty());
    }
    // The held run finishes now, after the later text was set.
    release.release();
    // In the blank case a further text is typed; otherwise the overtaking text is set again.
    const QString last = c.overtakenBy.isEmpty() ? c.last : c.overtakenBy;
    matcher->setQuery(last);
    // The worker runs one text after the other: once the last text's rows are in, whatever the
    // held run posted has arrived before them.
    ASSERT_TRUE(test::spinUntil([&] { return matcher->matchedQuery() == last; }));
    // The listener fired just once, for the last text: no call came for "1" or for a blank text.
    EXPECT_EQ(shownFor, QStringList { last });
    EXPECT_EQ(keysOf(matcher->get()), keysOf(searchResults(corpus, last)));
}

// Three ways to overtake the held run: a longer text, a different text, and a blank text followed
// by another; each instance is named by its name field.
INSTANTIATE_TEST_SUITE_P(Runs, SearchMatcherTest,
    ::testing::Values(OvertakingCase { "byALongerText", QStringLiteral("12"), {} },
        OvertakingCase { "byAnotherText", QStringLiteral("زد"), {} },
        OvertakingCase { "byABlankTextThenAnother", QString(), QStringLiteral("123") }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace bervasto
