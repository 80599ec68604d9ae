// The providers of the four features in one container wired as start-up wires it.

#include "features/cases/application/cases_controller.h"
#include "features/cases/application/cases_providers.h"
#include "features/clients/application/clients_controller.h"
#include "features/clients/application/clients_providers.h"
#include "features/clients/application/clients_search.h"
#include "features/companies/application/company_docs_providers.h"
#include "features/companies/data/company_docs_repository.h"
#include "features/powers_of_attorney/application/powers_of_attorney_controller.h"
#include "features/powers_of_attorney/application/powers_of_attorney_providers.h"

#include "core/providers/hlc_seed.h"
#include "feature_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace bervasto {
namespace {

// Builds on test::ProviderTest, which supplies the container and the database the providers are
// wired over.
class FeatureProvidersTest : public test::ProviderTest {
protected:
    // Waits until the provider's value satisfies the condition.
    template <typename P, typename F> bool eventually(const P& provider, F condition)
    {
        // Polls until the provider holds a value meeting the condition; a read with no value,
        // loading or failed, counts as not yet.
        return test::spinUntil([&] {
            const auto state = container->read(provider);
            return state.value && condition(*state.value);
        });
    }

    // Awaits the controller's add, so the case is stored before it is returned; the number is
    // fixed and the client optional.
    LegalCase addCase(std::optional<QString> client = {})
    {
        LegalCase c
            = LegalCase::create().copyWith({ .caseNumber = QStringLiteral("1"), .clientId = std::move(client) });
        test::await(container->read(casesControllerProvider)->add(c));
        return c;
    }
    // Returns the client as written, so tests can compare it with what the providers hand back.
    Client addClient(const QString& name, ClientType type = ClientType::individual)
    {
        Client c = Client::create(name).copyWith({ .type = type });
        test::await(container->read(clientsControllerProvider)->add(c));
        return c;
    }
    // Keeps list order, so comparisons check the order too.
    static QStringList names(const RowList<Client>& clients)
    {
        QStringList out;
        for (const Client& c : clients)
            out.append(c.name);
        return out;
    }
};

// Reading the repository provider twice gives the same object, and each controller holds the
// repository from its provider.
TEST_F(FeatureProvidersTest, RepositoriesAreBuiltOnceOverTheSharedParts)
{
    const auto repo = container->read(casesRepositoryProvider);
    EXPECT_EQ(container->read(casesRepositoryProvider), repo);
    EXPECT_EQ(&container->read(casesControllerProvider)->repository(), repo.get());
    EXPECT_EQ(repo->deviceId(), test::kDevice);
    EXPECT_EQ(&repo->database(), database.get());
    EXPECT_EQ(
        &container->read(clientsControllerProvider)->repository(), container->read(clientsRepositoryProvider).get());
    EXPECT_EQ(&container->read(powersOfAttorneyControllerProvider)->repository(),
        container->read(powersOfAttorneyRepositoryProvider).get());
}

// Start-up over a database that holds a stamp ahead of our wall clock (written before the clock was
// set back): writes issued at once, before the seed has been read, wait for it and are stamped above
// it, in the order they were issued.
TEST_F(FeatureProvidersTest, WritesIssuedBeforeTheClockSeedArrivesAreStampedAboveIt)
{
    // The stored stamp is 3,600,000 ms, one hour, ahead of the test clock, with counter 4 and
    // another node.
    const HlcTimestamp ahead(test::kStartMillis + 3'600'000, 4, QStringLiteral("other"));
    auto stored = test::sampleClient(QStringLiteral("old"));
    stored.updatedAt = ahead.toString();
    test::await(database->into(database->clients()).insert(stored));

    // Seeding starts but is not awaited, so both adds are issued before the seed is read.
    QCoro::Task<void> seeding = seedHlcFromDatabase(*container, *database);
    const Client first = Client::create(QStringLiteral("أ"));
    const Client second = Client::create(QStringLiteral("ب"));
    QCoro::Task<void> writeFirst = container->read(clientsControllerProvider)->add(first);
    QCoro::Task<void> writeSecond = container->read(clientsControllerProvider)->add(second);
    test::await(std::move(writeFirst));
    test::await(std::move(writeSecond));
    test::await(std::move(seeding));

    const auto stampOf
        = [&](const QString& id) { return HlcTimestamp::parse(rowOf(database->clients(), id)->updatedAt); };
    // Both writes take the stored millis and count on from its counter 4: 5 for the first and 6
    // for the second, with this device as node.
    EXPECT_EQ(stampOf(first.id), HlcTimestamp(ahead.millis(), 5, test::kDevice));
    EXPECT_EQ(stampOf(second.id), HlcTimestamp(ahead.millis(), 6, test::kDevice));
}

TEST_F(FeatureProvidersTest, AWatchedListFollowsAWrite)
{
    // An empty database settles to an empty list.
    EXPECT_TRUE(settled(allCasesProvider).isEmpty());
    const LegalCase c = addCase();
    // The watched list follows the add with no invalidation.
    EXPECT_TRUE(eventually(allCasesProvider, [&](const RowList<LegalCase>& all) { return all == QList { c }; }));

    test::await(container->read(casesControllerProvider)->setStarred(c, true));
    EXPECT_TRUE(eventually(starredCasesProvider,
        [&](const RowList<LegalCase>& starred) { return starred == QList { c.copyWith({ .isStarred = true }) }; }));
    test::await(container->read(casesControllerProvider)->remove(c.id));
    EXPECT_TRUE(eventually(allCasesProvider, [](const RowList<LegalCase>& all) { return all.isEmpty(); }));
    EXPECT_TRUE(eventually(starredCasesProvider, [](const RowList<LegalCase>& starred) { return starred.isEmpty(); }));
}

TEST_F(FeatureProvidersTest, ALookupKeepsItsValueUntilInvalidated)
{
    const LegalCase c = addCase(QStringLiteral("client-1"));
    EXPECT_EQ(settled(caseByIdProvider(c.id)), c);
    EXPECT_EQ(settled(casesByClientProvider(QStringLiteral("client-1"))), QList { c });

    const LegalCase edited = c.copyWith({ .subject = QStringLiteral("جديد") });
    // Adding a case with the same id stores the edit over the first row.
    test::await(container->read(casesControllerProvider)->add(edited));
    addCase(QStringLiteral("client-1"));
    // The watched list has followed both writes: a lookup that re-read on them has done so too.
    EXPECT_TRUE(eventually(allCasesProvider,
        [&](const RowList<LegalCase>& all) { return all.size() == 2 && std::ranges::find(all, edited) != all.end(); }));

    // The lookups still hold the values they first loaded, though the database changed under them.
    EXPECT_EQ(settled(caseByIdProvider(c.id)), c);
    EXPECT_EQ(settled(casesByClientProvider(QStringLiteral("client-1"))).size(), 1);

    container->invalidate(caseByIdProvider(c.id));
    const auto reloading = container->read(caseByIdProvider(c.id));
    EXPECT_TRUE(reloading.loading);
    EXPECT_EQ(reloading.value, c); // the old value stays visible while the new one loads
    EXPECT_EQ(settled(caseByIdProvider(c.id)), edited);

    container->invalidate(casesByClientProvider(QStringLiteral("client-1")));
    // The by-client list, read again, now sees both cases.
    EXPECT_EQ(settled(casesByClientProvider(QStringLiteral("client-1"))).size(), 2);
}

TEST_F(FeatureProvidersTest, ADeletedCaseIsStillFoundById)
{
    const LegalCase c = addCase(QStringLiteral("client-1"));
    test::await(container->read(casesControllerProvider)->remove(c.id));
    // The removed case is still found by id, though it has left the list for its client.
    EXPECT_EQ(settled(caseByIdProvider(c.id)), c);
    EXPECT_TRUE(settled(casesByClientProvider(QStringLiteral("client-1"))).isEmpty());
    // An id with no row at all gives nullopt.
    EXPECT_EQ(settled(caseByIdProvider(QStringLiteral("missing"))), std::nullopt);
}

TEST_F(FeatureProvidersTest, ARowReceivedFromAPeerRefreshesListsAndLookups)
{
    const LegalCase c = addCase();
    const Client client = addClient(QStringLiteral("x"));
    EXPECT_EQ(settled(caseByIdProvider(c.id)), c);
    EXPECT_EQ(settled(clientByIdProvider(client.id)), client);
    EXPECT_EQ(settled(allCasesProvider), QList { c });
    // A re-read of the client would load the same value: what shows it is a change heard.
    int clientChanges = 0;
    // Counts every change reported for the client lookup, to show that a write to another table
    // leaves it alone.
    const auto clientListener = container->listen(
        clientByIdProvider(client.id), [&](const di::AsyncValue<std::optional<Client>>&) { ++clientChanges; });

    // Stored with a direct statement, as the sync engine and the backup store rows.
    direct(QStringLiteral("UPDATE cases SET subject = 'من جهاز آخر', updated_at = '9:0:peer' WHERE id = ?"),
        { SqlValue(c.id) });

    const LegalCase received = c.copyWith({ .subject = QStringLiteral("من جهاز آخر") });
    EXPECT_TRUE(eventually(caseByIdProvider(c.id), [&](const std::optional<LegalCase>& v) { return v == received; }));
    EXPECT_TRUE(eventually(allCasesProvider, [&](const RowList<LegalCase>& all) { return all == QList { received }; }));
    EXPECT_EQ(settled(clientByIdProvider(client.id)), client); // another table: kept
    EXPECT_EQ(clientChanges, 0);
}

TEST_F(FeatureProvidersTest, VisibleClientsFollowTheSearchTextAndWrites)
{
    addClient(QStringLiteral("محمد أحمد"));
    addClient(QStringLiteral("سارة"));
    // With no search text both clients show, ordered by name.
    EXPECT_EQ(names(settled(visibleClientsProvider)), (QStringList { "سارة", "محمد أحمد" }));
    EXPECT_EQ(settled(clientsSearchProvider), QString());

    // The text is padded with spaces, yet the filter finds the client whose name holds the word.
    container->notifier(clientsSearchProvider).set(QStringLiteral(" أحمد "));
    EXPECT_TRUE(eventually(visibleClientsProvider, [](const RowList<Client>& v) { return v.size() == 1; }));
    EXPECT_EQ(names(settled(visibleClientsProvider)), QStringList { "محمد أحمد" });
    EXPECT_EQ(settled(clientsSearchProvider), QStringLiteral(" أحمد ")); // kept raw

    // A new matching client joins the filtered list without the search text being set again.
    const Client another = addClient(QStringLiteral("أحمد علي"));
    EXPECT_TRUE(eventually(visibleClientsProvider, [](const RowList<Client>& v) { return v.size() == 2; }));
    EXPECT_EQ(names(settled(allClientsProvider)), (QStringList { "أحمد علي", "سارة", "محمد أحمد" }));

    test::await(container->read(clientsControllerProvider)->remove(another.id));
    EXPECT_TRUE(eventually(visibleClientsProvider, [](const RowList<Client>& v) { return v.size() == 1; }));

    // A text of spaces alone shows every client again.
    container->notifier(clientsSearchProvider).set(QStringLiteral("   "));
    EXPECT_TRUE(eventually(visibleClientsProvider, [](const RowList<Client>& v) { return v.size() == 2; }));
}

// The search filters every list the database thread hands over while that thread re-runs the
// list on write after write and reuses the memory of lists nobody holds any more.
TEST_F(FeatureProvidersTest, TheClientsSearchKeepsWholeRowsWhileTheListIsRerun)
{
    // Lists large enough that freed memory goes back to the system: a stale read faults.
    test::await(database->transaction([](Transaction& tx) {
        const ClientsTable clients;
        // 12,000 clients over 400 names, so each name is shared by 30 clients and a search for one
        // name reaches at least 30 rows.
        for (int i = 0; i < 12'000; ++i)
            tx.into(clients).insert(
                test::sampleClient(QStringLiteral("k%1").arg(i), QStringLiteral("موكل %1").arg(i % 400)));
    }));
    // The listener keeps the filtered list watched, so it is recomputed on every run of the client
    // list.
    const Subscription keep = container->listen(visibleClientsProvider, [](const auto&) {});
    ASSERT_TRUE(eventually(allClientsProvider, [](const RowList<Client>& v) { return v.size() == 12'000; }));
    const auto controller = container->read(clientsControllerProvider);
    const RowList<Client> first = settled(allClientsProvider);
    std::vector<QCoro::Task<void>> writes;
    QStringList faults;
    // At most 200 rounds, stopping at the first fault found.
    for (int i = 0; i < 200 && faults.isEmpty(); ++i) {
        // Stepping by 61 spreads the edits over the list: round 3 edits row 183.
        Client edited = first[qsizetype(i) * 61 % first.size()];
        // A new name and an address set to the round number make each write change the row.
        edited
            = edited.copyWith({ .name = QStringLiteral("موكل %1").arg((i * 7) % 400), .address = QString::number(i) });
        // Writes are not awaited here, so they pile up while the search text keeps changing.
        writes.push_back(controller->add(edited));
        // The search text cycles through 40 names, one per round.
        container->notifier(clientsSearchProvider).set(QStringLiteral("موكل %1").arg(i % 40));
        // Lets lists handed over by the database thread arrive before the read.
        QCoreApplication::processEvents();
        const auto visible = container->read(visibleClientsProvider);
        if (visible.value)
            for (qsizetype k = 0; k < visible.value->size(); ++k)
                if (!visible.value->sharedAt(k))
                    faults.append(QStringLiteral("keystroke %1: row %2 is empty").arg(i).arg(k));
    }
    // Each write waits behind the re-runs of the 12,000 rows the writes before it caused: under
    // the sanitizers on a busy machine that is far longer than one write takes.
    for (QCoro::Task<void>& write : writes)
        test::await(std::move(write), 180'000);
    // After every write, a last search must settle to exactly what searchClients gives on the
    // current whole list.
    container->notifier(clientsSearchProvider).set(QStringLiteral("موكل 1"));
    EXPECT_TRUE(eventually(visibleClientsProvider, [&](const RowList<Client>& v) {
        return v == searchClients(container->read(allClientsProvider).valueOr({}), QStringLiteral("موكل 1"));
    }));
    EXPECT_EQ(faults, QStringList());
}

// A failure of the clients' query after a list reaches the filtered list too, instead of the old
// rows.
TEST_F(FeatureProvidersTest, VisibleClientsShowAFailureOfTheClientsQuery)
{
    // The client list is replaced by a stream that sends one list and then an error.
    container->overrideWith(allClientsProvider, [](di::Ref) {
        return Stream<RowList<Client>>(
            [](const Stream<RowList<Client>>::DataFn& onData, const Stream<RowList<Client>>::ErrorFn& onError) {
                onData({ Client::create(QStringLiteral("سارة")) });
                onError(std::make_exception_ptr(AppException(QStringLiteral("no such table: clients"))));
                return Subscription();
            });
    });
    // Passes once the filtered list carries an error.
    EXPECT_TRUE(test::spinUntil([&] { return container->read(visibleClientsProvider).error != nullptr; }));
}

TEST_F(FeatureProvidersTest, ADeletedClientLeavesEveryListButIsFoundById)
{
    const Client c = addClient(QStringLiteral("شركة"), ClientType::company);
    // Starred, so the company belongs in the companies list and in the starred clients list.
    test::await(container->read(clientsControllerProvider)->setStarred(c, true));
    const Client starred = c.copyWith({ .isStarred = true });
    EXPECT_EQ(settled(companiesProvider), QList { starred });
    EXPECT_EQ(settled(starredClientsProvider), QList { starred });

    test::await(container->read(clientsControllerProvider)->remove(c.id));

    // Each of the four lists must empty; the provider's name labels a failure.
    for (const auto* list :
        { &allClientsProvider, &visibleClientsProvider, &starredClientsProvider, &companiesProvider })
        EXPECT_TRUE(eventually(*list, [](const RowList<Client>& v) { return v.isEmpty(); })) << list->name();
    // By id the deleted client is still found, starred flag included.
    EXPECT_EQ(settled(clientByIdProvider(c.id)), starred);
}

TEST_F(FeatureProvidersTest, PowersOfAttorneyAreWatchedPerClient)
{
    const auto controller = container->read(powersOfAttorneyControllerProvider);
    const PowerOfAttorney a = PowerOfAttorney::create(QStringLiteral("c1"));
    test::await(controller->add(a));
    // Each client's watched list holds only its own powers of attorney.
    EXPECT_EQ(settled(poasByClientProvider(QStringLiteral("c1"))), QList { a });
    EXPECT_TRUE(settled(poasByClientProvider(QStringLiteral("c2"))).isEmpty());

    const PowerOfAttorney b = PowerOfAttorney::create(QStringLiteral("c2"));
    test::await(controller->add(b));
    EXPECT_TRUE(
        eventually(poasByClientProvider(QStringLiteral("c2")), [&](const auto& v) { return v == QList { b }; }));
    test::await(controller->remove(a.id));
    // Removing the first power leaves the first client's list empty.
    EXPECT_TRUE(eventually(poasByClientProvider(QStringLiteral("c1")), [](const auto& v) { return v.isEmpty(); }));
}

TEST_F(FeatureProvidersTest, CompanyPapersFollowPapersAttachmentsAndClients)
{
    const Client company = addClient(QStringLiteral("شركة أ"), ClientType::company);
    const auto repo = container->read(companyDocsRepositoryProvider);
    const CompanyDocument d = CompanyDocument::create(company.id, CompanyDocKind::taxCard);
    test::await(repo->upsert(d));

    // Each paper comes paired with its client's current name.
    EXPECT_EQ(settled(allCompanyDocsProvider), QList { (CompanyDocWithClient { d, company.name }) });
    EXPECT_EQ(settled(companyDocsByClientProvider(company.id)), QList { d });
    EXPECT_TRUE(settled(companyDocAttachmentsProvider(d.id)).isEmpty());

    test::await(repo->addAttachment({ .addedAt = test::localTime(2024, 1, 1),
        .bytes = "x",
        .companyDocId = d.id,
        .fileName = QStringLiteral("a") }));
    EXPECT_TRUE(eventually(companyDocAttachmentsProvider(d.id), [](const auto& v) { return v.size() == 1; }));

    // Renaming the company through the clients controller reaches the papers list by its client
    // name.
    test::await(
        container->read(clientsControllerProvider)->add(company.copyWith({ .name = QStringLiteral("شركة ب") })));
    EXPECT_TRUE(eventually(allCompanyDocsProvider, [](const QList<CompanyDocWithClient>& v) {
        return v.size() == 1 && v[0].clientName == QStringLiteral("شركة ب");
    }));

    // Deleting the paper empties the papers list, the per-client list and its attachment list.
    test::await(repo->deleteById(d.id));
    EXPECT_TRUE(eventually(allCompanyDocsProvider, [](const auto& v) { return v.isEmpty(); }));
    EXPECT_TRUE(eventually(companyDocsByClientProvider(company.id), [](const auto& v) { return v.isEmpty(); }));
    EXPECT_TRUE(eventually(companyDocAttachmentsProvider(d.id), [](const auto& v) { return v.isEmpty(); }));
}

} // namespace
} // namespace bervasto
