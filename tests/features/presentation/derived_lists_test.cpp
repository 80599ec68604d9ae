// What is kept from one watched list to the next (the case counts, the client names, the picker's
// rows) against the same computed afresh, step by step over a real database.

#include "features/cases/application/cases_providers.h"
#include "features/cases/data/cases_repository.h"
#include "features/cases/presentation/case_list.h"
#include "features/clients/application/clients_providers.h"
#include "features/clients/data/clients_repository.h"
#include "features/clients/presentation/client_list.h"

#include "feature_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace bervasto {
namespace {

// Fixture holding a cases repository, a clients repository and a no-op listener on each of the two
// list providers for the fixture's whole life, so that current() reads lists the container is
// already watching.
class DerivedListsTest : public test::ProviderTest {
public:
    // The steps below write through a reference to the fixture.
    using ProviderTest::direct;

    void SetUp() override
    {
        // The base SetUp runs first: make and container->listen below rely on what it prepares.
        ProviderTest::SetUp();
        cases = make<CasesRepository>();
        clients = make<ClientsRepository>();
        // The no-op callback matters only through the Subscription it returns; holding it in a
        // field keeps the listener for the fixture's lifetime.
        keepCases = container->listen(allCasesProvider, [](const auto&) {});
        keepClients = container->listen(allClientsProvider, [](const auto&) {});
    }

    // The watched lists once they show what the database holds now.
    std::pair<RowList<LegalCase>, RowList<Client>> current()
    {
        // The expected lists come straight from SQL: rows not soft-deleted, with cases sorted by
        // case number and clients by name, turned into entities by the repositories' own toEntity.
        const CasesTable& caseTable = database->cases();
        const ClientsTable& clientTable = database->clients();
        QList<LegalCase> freshCases;
        for (auto& row : test::await(database->select(caseTable)
                                         .where(caseTable.isDeleted.equals(false))
                                         .orderBy({ caseTable.caseNumber.asc() })
                                         .get()))
            freshCases.append(CasesRepository::toEntity(std::move(row)));
        QList<Client> freshClients;
        for (auto& row : test::await(database->select(clientTable)
                                         .where(clientTable.isDeleted.equals(false))
                                         .orderBy({ clientTable.name.asc() })
                                         .get()))
            freshClients.append(ClientsRepository::toEntity(std::move(row)));
        std::pair<RowList<LegalCase>, RowList<Client>> lists;
        // The providers update on their own schedule, so this spins until both have a value,
        // neither is loading, and both equal the lists from SQL.
        const bool shown = test::spinUntil([&] {
            const auto c = container->read(allCasesProvider);
            const auto k = container->read(allClientsProvider);
            if (!c.value || !k.value || c.loading || k.loading)
                return false;
            // lists is overwritten on every pass, so after a timeout the last lists read are
            // returned, and the failure is already recorded by the EXPECT below.
            lists = { *c.value, *k.value };
            return lists.first == freshCases && lists.second == freshClients;
        });
        EXPECT_TRUE(shown) << "the watched lists did not catch up";
        return lists;
    }

    // The subject is a fixed prefix plus the number, and a nullopt clientId makes a case with no
    // client.
    LegalCase caseOf(const QString& number, const std::optional<QString>& clientId)
    {
        return LegalCase::create().copyWith(
            { .caseNumber = number, .subject = QStringLiteral("موضوع ") + number, .clientId = clientId });
    }

    std::shared_ptr<CasesRepository> cases;
    std::shared_ptr<ClientsRepository> clients;
    // These subscriptions are assigned in SetUp; see the fixture comment for why they are kept.
    Subscription keepCases;
    Subscription keepClients;
};

struct Step {
    const char* name;
    // write changes the database and also the test's own copies of the clients and cases, so later
    // steps can refer to records by their index.
    std::function<void(DerivedListsTest&, std::vector<Client>&, std::vector<LegalCase>&)> write;
    bool shown = true; // false: the keepers never see this step's lists (they skip a run)
};

TEST_F(DerivedListsTest, KeptCountsNamesAndPickerRowsAreWhatAFreshComputationGives)
{
    // The three starting clients are people[0], people[1] and people[2].
    std::vector<Client> people { Client::create(QStringLiteral("أحمد")), Client::create(QStringLiteral("منى")),
        Client::create(QStringLiteral("شركة النور")) };
    std::vector<LegalCase> held;
    for (const Client& c : people)
        test::await(clients->upsert(c));
    for (int i = 0; i < 8; ++i) {
        // Cases are numbered 10 to 17. When i % 4 == 3 (i = 3 and 7, cases 13 and 17) the case has
        // no client. The rest go to people[i % 3]: cases 10 and 16 to people[0], 11 and 14 to
        // people[1], 12 and 15 to people[2].
        held.push_back(caseOf(QString::number(10 + i), i % 4 == 3 ? std::nullopt : std::optional(people[i % 3].id)));
        test::await(cases->upsert(held.back()));
    }

    using Clients = std::vector<Client>;
    using Cases = std::vector<LegalCase>;
    const std::vector<Step> steps {
        { "a case added",
            [](DerivedListsTest& t, Clients& p, Cases& k) {
                k.push_back(t.caseOf(QStringLiteral("30"), p[0].id));
                test::await(t.cases->upsert(k.back()));
            } },
        { "a case given another client",
            [](DerivedListsTest& t, Clients& p, Cases& k) {
                // k[1] is case 11; it moves from people[1] to people[2], so two counts and its
                // picker row change.
                k[1] = k[1].copyWith({ .clientId = p[2].id });
                test::await(t.cases->upsert(k[1]));
            } },
        { "a case moved in the order",
            [](DerivedListsTest& t, Clients&, Cases& k) {
                // k[0] (case 10) is renumbered 99, which takes it from the first place to the last
                // in case-number order.
                k[0] = k[0].copyWith({ .caseNumber = QStringLiteral("99") });
                test::await(t.cases->upsert(k[0]));
            } },
        { "a case changed where nothing derived looks",
            [](DerivedListsTest& t, Clients&, Cases& k) {
                // Only the opponent name changes here; the loop below then expects every picker
                // row to be the same object except this case's row.
                k[2] = k[2].copyWith({ .opponentName = QStringLiteral("خصم") });
                test::await(t.cases->upsert(k[2]));
            } },
        { "a case deleted",
            [](DerivedListsTest& t, Clients&, Cases& k) { test::await(t.cases->deleteById(k[4].id)); } },
        { "a client renamed",
            [](DerivedListsTest& t, Clients& p, Cases&) {
                // Renaming changes the kept name and the picker rows of this client's cases, but
                // no count.
                p[1] = p[1].copyWith({ .name = QStringLiteral("منى علي") });
                test::await(t.clients->upsert(p[1]));
            } },
        { "a client changed but not renamed",
            [](DerivedListsTest& t, Clients& p, Cases&) {
                // Only the phone changes; the loop below expects every picker row to stay the same
                // object.
                p[0] = p[0].copyWith({ .phone = QStringLiteral("0100") });
                test::await(t.clients->upsert(p[0]));
            } },
        { "a client added",
            [](DerivedListsTest& t, Clients& p, Cases&) {
                // p[3] is a client with no cases, so it must get a name entry but no count entry.
                p.push_back(Client::create(QStringLiteral("سامي")));
                test::await(t.clients->upsert(p.back()));
            } },
        { "a client deleted, its cases kept",
            [](DerivedListsTest& t, Clients& p, Cases&) { test::await(t.clients->deleteById(p[2].id)); } },
        { "a remote write",
            [](DerivedListsTest& t, Clients&, Cases&) {
                // These SQL writes bypass the repositories: case 11 loses its client and the first
                // client is renamed. The lists must still catch up.
                t.direct(QStringLiteral("UPDATE cases SET client_id = NULL WHERE case_number = '11';"));
                t.direct(QStringLiteral("UPDATE clients SET name = 'أحمد حسن' WHERE name = 'أحمد';"));
            } },
        { "a run the keepers skip",
            [](DerivedListsTest& t, Clients& p, Cases& k) {
                // Adds case 31 and renames p[3]. Because shown is false, the keepers never see
                // these lists and must reach the next state from two steps back.
                k.push_back(t.caseOf(QStringLiteral("31"), p[1].id));
                test::await(t.cases->upsert(k.back()));
                p[3] = p[3].copyWith({ .name = QStringLiteral("سامي حسن") });
                test::await(t.clients->upsert(p[3]));
            },
            false },
        { "the run after the skipped one",
            [](DerivedListsTest& t, Clients& p, Cases& k) {
                // Adds case 32 under the renamed p[3] and deletes k[0], the case now numbered 99.
                k.push_back(t.caseOf(QStringLiteral("32"), p[3].id));
                test::await(t.cases->upsert(k.back()));
                test::await(t.cases->deleteById(k[0].id));
            } },
    };

    // The keepers live across all steps, so each update starts from the keeper's previous result;
    // freshly computed values are the reference.
    CaseCountsKeeper counts;
    ClientNamesKeeper names;
    PickerRowsKeeper picker;
    // Ids are only ever added, so a deleted client's id stays and the check confirms it has no
    // count and no name.
    QSet<QString> everyClientId;
    for (const Client& c : people)
        everyClientId.insert(c.id);
    const auto check = [&](const std::string& step) {
        const auto lists = current();
        const RowList<LegalCase>& caseList = lists.first;
        const RowList<Client>& clientList = lists.second;
        for (const Client& c : clientList)
            everyClientId.insert(c.id);

        // For every id ever seen, the kept count must equal the fresh count (0 when absent), and
        // an entry must exist only where the fresh hash has one.
        const auto keptCounts = counts.update(caseList);
        const QHash<QString, int> freshCounts = caseCounts(caseList);
        for (const QString& id : std::as_const(everyClientId)) {
            const int* kept = keptCounts->find(id);
            EXPECT_EQ(kept ? *kept : 0, freshCounts.value(id)) << step << ": the count of " << id.toStdString();
            EXPECT_EQ(kept != nullptr, freshCounts.contains(id)) << step << ": a client without cases has no entry";
        }

        // A name entry must exist exactly when the client is in the current list, and when it
        // exists it must equal that client's name.
        const auto keptNames = names.update(clientList);
        for (const QString& id : std::as_const(everyClientId)) {
            const auto fresh
                = std::find_if(clientList.begin(), clientList.end(), [&](const Client& c) { return c.id == id; });
            const QString* kept = keptNames->find(id);
            EXPECT_EQ(kept != nullptr, fresh != clientList.end()) << step << ": " << id.toStdString();
            if (kept && fresh != clientList.end()) {
                EXPECT_EQ(*kept, fresh->name) << step;
            }
        }

        RowList<PickerRow> keptRows = picker.update(caseList, clientList);
        // A new PickerRowsKeeper has no earlier state, so its rows are what a computation from
        // scratch gives.
        const RowList<PickerRow> freshRows = PickerRowsKeeper().update(caseList, clientList);
        EXPECT_EQ(keptRows.size(), freshRows.size()) << step;
        for (qsizetype i = 0; i < std::min(keptRows.size(), freshRows.size()); ++i) {
            EXPECT_EQ(keptRows[i].caseId(), freshRows[i].caseId()) << step << ", row " << i;
            EXPECT_EQ(keptRows[i].title(), freshRows[i].title()) << step << ", row " << i;
            EXPECT_EQ(keptRows[i].subtitle(), freshRows[i].subtitle()) << step << ", row " << i;
            EXPECT_EQ(keptRows[i].searchText, freshRows[i].searchText) << step << ", row " << i;
            // Row i must hold the case at index i of the case list, so the picker rows follow the
            // case list's order.
            EXPECT_EQ(*keptRows[i].legalCase, caseList[i]) << step << ", row " << i;
        }
        // The kept rows are returned so the caller can compare row identity with the previous
        // step's rows.
        return keptRows;
    };

    // The first check fills the keepers from the seeded data and becomes the baseline for sharing.
    RowList<PickerRow> before = check("the first lists");
    for (const Step& step : steps) {
        step.write(*this, people, held);
        // current() still waits until the database state is visible, but check is skipped, so the
        // keepers miss this run and before stays at the last checked rows.
        if (!step.shown) {
            current();
            continue;
        }
        const RowList<PickerRow> after = check(step.name);
        // Rows of cases as they were, under clients as they were, are the same objects.
        qsizetype shared = 0;
        for (qsizetype i = 0; i < after.size(); ++i)
            for (qsizetype j = 0; j < before.size(); ++j)
                shared += after.sharedAt(i) == before.sharedAt(j) ? 1 : 0;
        // Only two steps have a sharing rule; for the others the count is computed but not
        // checked.
        if (step.name == std::string("a client changed but not renamed")) {
            EXPECT_EQ(shared, after.size()) << "no row is made again";
        } else if (step.name == std::string("a case changed where nothing derived looks")) {
            EXPECT_EQ(shared, after.size() - 1) << "only the changed case's row is made again";
        }
        // The next step's sharing is measured against the rows just checked.
        before = after;
    }
}

TEST(RowListTest, AChangedListIsNoLongerTheWatchedRunsVersion)
{
    // A copy that gets changed must drop the version and change record it took from the original,
    // while the original stays as it was.
    RowList<Client> list { Client::create(QStringLiteral("أ")), Client::create(QStringLiteral("ب")) };
    // Attaches version 7 and a change record to the original only.
    list.setVersion(7, std::make_shared<const RowChanges>(RowChanges { 6, {} }));
    RowList<Client> copy = list;
    copy.append(Client::create(QStringLiteral("ج")));
    EXPECT_EQ(copy.version(), 0u);
    EXPECT_EQ(copy.changes(), nullptr);
    EXPECT_EQ(list.version(), 7u) << "the reader's list is as it was";
    EXPECT_EQ(list.size(), 2);
    // The unchanged first element is still the same object in both lists after the copy's append.
    EXPECT_EQ(copy.sharedAt(0), list.sharedAt(0));
}

} // namespace
} // namespace bervasto
