/*
 * Tests company papers and their attachments against a real database: creation, the 5 MiB
 * attachment limit, and CompanyDocsRepository. Upserting a paper of any kind but trademark
 * soft-deletes the same client's other live papers of that kind, together with their attachments.
 * A failure partway through leaves both tables as they were. A deleted attachment keeps its row
 * but loses its bytes. The fixture writes through the repository, injects peer rows and failing
 * triggers with raw SQL, and reads rows back, either directly or through the repository's watch
 * methods.
 */
#include "features/common/domain/document_too_large_exception.h"
#include "features/companies/data/company_docs_repository.h"

#include "feature_test_support.h"

#include <gtest/gtest.h>

#include <ostream>

namespace bervasto {
namespace {

using test::localTime;

TEST(CompanyDocumentTest, CreateGivesAnEmptyPaperOfTheKind)
{
    const CompanyDocument d = CompanyDocument::create(QStringLiteral("c1"), CompanyDocKind::trademark);
    // Only id, clientId and kind are set; every other field keeps its default.
    EXPECT_EQ(d, (CompanyDocument { .id = d.id, .clientId = QStringLiteral("c1"), .kind = CompanyDocKind::trademark }));
    EXPECT_TRUE(test::isUuidV4(d.id));
    EXPECT_TRUE(d.toString().startsWith(QStringLiteral("CompanyDocument(id: ")));
    EXPECT_TRUE(d.toString().endsWith(QStringLiteral(", notes: null, isStarred: false)")));
}

TEST(DocumentTooLargeTest, CarriesTheCountAndNamesTheLimit)
{
    // 5'242'881 is one byte over 5 × 1024 × 1024 = 5'242'880. The limit is inclusive, so exactly
    // 5'242'880 passes checkDocumentSize.
    const DocumentTooLargeException e(5'242'881);
    // The message is read through the AppException base, as code that catches the base would see
    // it.
    const AppException& base = e;
    EXPECT_EQ(e.byteCount(), 5'242'881);
    EXPECT_EQ(base.message(), QStringLiteral("Document too large: 5242881 bytes (max 5242880)"));
    EXPECT_NO_THROW(checkDocumentSize(5'242'880));
    EXPECT_THROW(checkDocumentSize(5'242'881), DocumentTooLargeException);
}

class CompanyDocsTest : public test::FeatureTest {
protected:
    void SetUp() override
    {
        FeatureTest::SetUp();
        repo = make<CompanyDocsRepository>();
    }

    // Stores through upsert, so the one-per-kind rule runs. The optional name lets several
    // trademarks of one client be told apart and sorted.
    CompanyDocument paper(
        CompanyDocKind kind, const QString& client = QStringLiteral("c1"), std::optional<QString> name = {}) const
    {
        CompanyDocument d = CompanyDocument::create(client, kind).copyWith({ .name = std::move(name) });
        test::await(repo->upsert(d));
        return d;
    }
    // A live paper written as a peer's row arrives, bypassing the kind rule.
    CompanyDocument received(CompanyDocKind kind, const QString& client = QStringLiteral("c1")) const
    {
        CompanyDocument d = CompanyDocument::create(client, kind);
        // The row is written straight to the table with the peer's device id in both updated_at
        // and device_id, so no repository rule touches it.
        direct(QStringLiteral("INSERT INTO company_documents (id, updated_at, device_id, client_id, kind) "
                              "VALUES (?, '1:0:peer', 'peer', ?, ?)"),
            { SqlValue(d.id), SqlValue(d.clientId), SqlValue(enumName(kind)) });
        return d;
    }
    // Adds through the repository, checks that exactly one row was added, and returns the id of
    // the last row the select gives back.
    QString attach(const QString& paperId, const QByteArray& bytes, const QString& fileName = QStringLiteral("a.pdf"),
        QDateTime addedAt = localTime(2024, 5, 1, 10)) const
    {
        const qsizetype before = rowCount(database->companyDocAttachments());
        test::await(repo->addAttachment(
            { .addedAt = std::move(addedAt), .bytes = bytes, .companyDocId = paperId, .fileName = fileName }));
        const auto rows = test::await(database->select(database->companyDocAttachments()).get());
        EXPECT_EQ(rows.size(), before + 1);
        return rows.last().id;
    }
    // The paper must have a row, since rowOf's result is dereferenced; live means not
    // soft-deleted.
    bool live(const QString& paperId) const { return !rowOf(database->companyDocuments(), paperId)->isDeleted; }
    CompanyDocAttachmentRow attachment(const QString& id) const
    {
        return rowOf(database->companyDocAttachments(), id).value();
    }
    // The stored rows of both tables, for "nothing changed".
    auto snapshot() const
    {
        // Holds the full contents of both tables, so comparing two snapshots with == checks that
        // nothing at all changed.
        return std::pair { test::await(database->select(database->companyDocuments()).get()),
            test::await(database->select(database->companyDocAttachments()).get()) };
    }
    // Makes the update of one attachment row fail inside the database.
    void failUpdatesOf(const QString& attachmentId) const
    {
        // The trigger aborts any update of that one row with the message "injected failure", which
        // failureOf later reports. Its fixed name allows only one such trigger per test.
        direct(QStringLiteral("CREATE TRIGGER fail_here BEFORE UPDATE ON company_doc_attachments WHEN OLD.id = '%1' "
                              "BEGIN SELECT RAISE(ABORT, 'injected failure'); END;")
                   .arg(attachmentId));
    }

    std::shared_ptr<CompanyDocsRepository> repo;
};

TEST_F(CompanyDocsTest, ASecondPaperOfAKindDeletesTheFirstWithItsAttachments)
{
    // otherKind and otherClient show that the rule is keyed on both client and kind: neither
    // should be touched when a second commercialRegister for c1 is saved.
    const CompanyDocument first = paper(CompanyDocKind::commercialRegister);
    const QString a1 = attach(first.id, "one");
    const QString a2 = attach(first.id, "two");
    const CompanyDocument otherKind = paper(CompanyDocKind::taxCard);
    const CompanyDocument otherClient = paper(CompanyDocKind::commercialRegister, QStringLiteral("c2"));

    const CompanyDocument second = paper(CompanyDocKind::commercialRegister);

    // Each deleted attachment keeps its row but has no bytes and a size of 0, and carries this
    // device's id as the writer of the deletion.
    EXPECT_FALSE(live(first.id));
    for (const QString& id : { a1, a2 }) {
        EXPECT_TRUE(attachment(id).isDeleted);
        EXPECT_EQ(attachment(id).sizeBytes, 0);
        EXPECT_TRUE(attachment(id).bytes.isEmpty());
        EXPECT_EQ(attachment(id).deviceId, test::kDevice);
    }
    EXPECT_TRUE(live(second.id));
    EXPECT_TRUE(live(otherKind.id));
    EXPECT_TRUE(live(otherClient.id));
    // The deletions are stamped before the new paper, each with its own tick.
    const auto stampOf = [](const QString& text) { return HlcTimestamp::parse(text); };
    const HlcTimestamp paperStamp = stampOf(rowOf(database->companyDocuments(), first.id)->updatedAt);
    const HlcTimestamp a1Stamp = stampOf(attachment(a1).updatedAt);
    const HlcTimestamp a2Stamp = stampOf(attachment(a2).updatedAt);
    const HlcTimestamp newStamp = stampOf(rowOf(database->companyDocuments(), second.id)->updatedAt);
    // Stamps must rise strictly in this order: the old paper's deletion, then each attachment's
    // deletion, then the new paper.
    EXPECT_LT(paperStamp, a1Stamp);
    EXPECT_LT(a1Stamp, a2Stamp);
    EXPECT_LT(a2Stamp, newStamp);
}

// Trademarks are exempt from the one-per-kind rule, so both stay live.
TEST_F(CompanyDocsTest, TrademarksAreNotLimitedToOne)
{
    const CompanyDocument first = paper(CompanyDocKind::trademark, QStringLiteral("c1"), QStringLiteral("أ"));
    const CompanyDocument second = paper(CompanyDocKind::trademark, QStringLiteral("c1"), QStringLiteral("ب"));
    EXPECT_TRUE(live(first.id));
    EXPECT_TRUE(live(second.id));
}

// The rule skips the paper being saved, so editing the only paper of its kind leaves that paper
// and its attachment live and stores the new number.
TEST_F(CompanyDocsTest, AnEditOfTheOnlyPaperOfItsKindDeletesNothing)
{
    const CompanyDocument only = paper(CompanyDocKind::taxCard);
    const QString a = attach(only.id, "x");
    test::await(repo->upsert(only.copyWith({ .number = QStringLiteral("5") })));
    EXPECT_TRUE(live(only.id));
    EXPECT_FALSE(attachment(a).isDeleted);
    EXPECT_EQ(rowOf(database->companyDocuments(), only.id)->number, QStringLiteral("5"));
}

// Received rows bypass the rule, so two live importCards can coexist. The rule applies at the next
// upsert: b is kept and a is deleted.
TEST_F(CompanyDocsTest, TwoReceivedPapersOfAKindStayUntilOneIsStored)
{
    const CompanyDocument a = received(CompanyDocKind::importCard);
    const CompanyDocument b = received(CompanyDocKind::importCard);
    EXPECT_EQ(test::firstValue(repo->watchByClient(QStringLiteral("c1"))).size(), 2);

    test::await(repo->upsert(b.copyWith({ .number = QStringLiteral("1") })));

    EXPECT_FALSE(live(a.id));
    EXPECT_TRUE(live(b.id));
    EXPECT_EQ(test::firstValue(repo->watchByClient(QStringLiteral("c1"))),
        QList { b.copyWith({ .number = QStringLiteral("1") }) });
}

TEST_F(CompanyDocsTest, APaperArrivingDuringASaveIsDeletedToo)
{
    const CompanyDocument old = paper(CompanyDocKind::exportCard);
    const CompanyDocument fresh = CompanyDocument::create(QStringLiteral("c1"), CompanyDocKind::exportCard);

    // The save reads what to delete, then a peer's paper of the kind lands before the save writes.
    auto saving = repo->upsert(fresh);
    const CompanyDocument arrived = received(CompanyDocKind::exportCard);
    // Awaiting lets the save finish. The checks below require it to delete the paper that arrived
    // between its read and its write, not only the ones it saw first.
    test::await(std::move(saving));

    EXPECT_FALSE(live(old.id));
    EXPECT_FALSE(live(arrived.id));
    EXPECT_TRUE(live(fresh.id));
}

TEST_F(CompanyDocsTest, DeletingAPaperDeletesOnlyItsLiveAttachments)
{
    const CompanyDocument d = paper(CompanyDocKind::syndicateCard);
    const CompanyDocument other = paper(CompanyDocKind::taxCard);
    const QString early = attach(d.id, "early");
    test::await(repo->deleteAttachment(early));
    const QString earlyStamp = attachment(early).updatedAt;
    const QString kept = attach(d.id, "kept");
    const QString elsewhere = attach(other.id, "elsewhere");
    // Advancing the clock by 1000 ms means any rewrite of early would carry a later stamp, so an
    // unchanged stamp proves early was skipped.
    clock->advanceMillis(1000);

    test::await(repo->deleteById(d.id));

    EXPECT_FALSE(live(d.id));
    EXPECT_TRUE(attachment(kept).isDeleted);
    EXPECT_TRUE(attachment(kept).bytes.isEmpty());
    EXPECT_EQ(attachment(early).updatedAt, earlyStamp); // already deleted: not written again
    EXPECT_FALSE(attachment(elsewhere).isDeleted);
    EXPECT_EQ(attachment(elsewhere).bytes, QByteArray("elsewhere"));
}

TEST_F(CompanyDocsTest, AFailureInsideASaveLeavesEverythingAsItWas)
{
    const CompanyDocument first = paper(CompanyDocKind::commercialRegister);
    attach(first.id, "one");
    const QString second = attach(first.id, "two");
    // Here the trigger makes the save fail after the old paper and its first attachment have been
    // marked deleted.
    failUpdatesOf(second); // the first attachment's deletion has run when this one fails
    const auto before = snapshot();

    const CompanyDocument replacement
        = CompanyDocument::create(QStringLiteral("c1"), CompanyDocKind::commercialRegister);
    EXPECT_EQ(test::failureOf(repo->upsert(replacement)), QStringLiteral("injected failure"));

    EXPECT_EQ(snapshot(), before);
    // No row exists for the replacement, so its insert was undone too.
    EXPECT_FALSE(rowOf(database->companyDocuments(), replacement.id));
}

TEST_F(CompanyDocsTest, AFailureInsideADeleteLeavesEverythingAsItWas)
{
    const CompanyDocument d = paper(CompanyDocKind::commercialRegister);
    attach(d.id, "one");
    failUpdatesOf(attach(d.id, "two"));
    const auto before = snapshot();

    EXPECT_EQ(test::failureOf(repo->deleteById(d.id)), QStringLiteral("injected failure"));
    EXPECT_EQ(snapshot(), before);
}

struct SizeCase {
    const char* name;
    qsizetype size;
    bool stored;
    friend void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }
};

// Combines the paper fixture with a size parameter.
class AttachmentSizeTest : public CompanyDocsTest, public ::testing::WithParamInterface<SizeCase> { };

TEST_P(AttachmentSizeTest, AtMostFiveMebibytesAreStored)
{
    const CompanyDocument d = paper(CompanyDocKind::taxCard);
    const QByteArray bytes(GetParam().size, 'x');
    // The task is kept unawaited; a size error, if any, comes out when it is awaited below.
    auto adding = repo->addAttachment({ .addedAt = localTime(2024, 5, 1),
        .bytes = bytes,
        .companyDocId = d.id,
        .fileName = QStringLiteral("scan.png") });
    if (GetParam().stored) {
        test::await(std::move(adding));
        const auto rows = test::await(database->select(database->companyDocAttachments()).get());
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].sizeBytes, GetParam().size);
        EXPECT_EQ(test::await(repo->attachmentBytes(rows[0].id)), bytes);
    } else {
        // Awaiting must throw DocumentTooLargeException carrying the given byte count, and no row
        // may be written.
        try {
            test::await(std::move(adding));
            FAIL() << "stored";
        } catch (const DocumentTooLargeException& e) {
            EXPECT_EQ(e.byteCount(), GetParam().size);
        }
        EXPECT_EQ(rowCount(database->companyDocAttachments()), 0);
    }
}

// Boundaries: 0 and exactly 5'242'880 bytes are stored; 5'242'881 and 6'000'000 are refused.
INSTANTIATE_TEST_SUITE_P(Sizes, AttachmentSizeTest,
    ::testing::Values(SizeCase { "empty", 0, true }, SizeCase { "limit", 5'242'880, true },
        SizeCase { "one_over", 5'242'881, false }, SizeCase { "far_over", 6'000'000, false }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CompanyDocsTest, ANewAttachmentStoresWhatItWasGiven)
{
    const CompanyDocument d = paper(CompanyDocKind::taxCard);
    test::await(repo->addAttachment({ .addedAt = localTime(2024, 5, 1, 9, 30),
        .attachmentNumber = QStringLiteral("م-1"),
        .bytes = "abc",
        .companyDocId = d.id,
        .fileName = QStringLiteral("عقد.pdf"),
        .validFrom = localTime(2024, 1, 1),
        .validTo = std::nullopt }));

    // sizeBytes is derived from the bytes (3 for "abc"). Fields not given (date, mimeType) stay
    // empty. The stamp's node is this device.
    const auto rows = test::await(database->select(database->companyDocAttachments()).get());
    ASSERT_EQ(rows.size(), 1);
    const CompanyDocAttachmentRow& row = rows[0];
    EXPECT_TRUE(test::isUuidV4(row.id));
    EXPECT_EQ(row.companyDocId, d.id);
    EXPECT_EQ(row.fileName, QStringLiteral("عقد.pdf"));
    EXPECT_EQ(row.sizeBytes, 3);
    EXPECT_EQ(row.bytes, QByteArray("abc"));
    EXPECT_EQ(row.addedAt, localTime(2024, 5, 1, 9, 30));
    EXPECT_EQ(row.attachmentNumber, QStringLiteral("م-1"));
    EXPECT_EQ(row.validFrom, localTime(2024, 1, 1));
    EXPECT_FALSE(row.validTo);
    EXPECT_FALSE(row.date);
    EXPECT_FALSE(row.mimeType);
    EXPECT_FALSE(row.isDeleted);
    EXPECT_FALSE(row.isStarred);
    EXPECT_EQ(row.deviceId, test::kDevice);
    EXPECT_EQ(HlcTimestamp::parse(row.updatedAt).node(), test::kDevice);
}

TEST_F(CompanyDocsTest, DeletingAnAttachmentEmptiesItsBytes)
{
    const CompanyDocument d = paper(CompanyDocKind::taxCard);
    const QString id = attach(d.id, "content", QStringLiteral("x.jpg"));
    const CompanyDocAttachmentRow before = attachment(id);

    test::await(repo->deleteAttachment(id));

    const CompanyDocAttachmentRow after = attachment(id);
    EXPECT_TRUE(after.isDeleted);
    EXPECT_EQ(after.sizeBytes, 0);
    EXPECT_EQ(after.bytes, QByteArray());
    EXPECT_EQ(after.fileName, before.fileName);
    EXPECT_EQ(after.addedAt, before.addedAt);
    EXPECT_EQ(after.companyDocId, before.companyDocId);
    // attachmentBytes returns empty bytes for a deleted attachment but nullopt for an unknown id,
    // and deleted attachments drop out of watchAttachments.
    const std::optional<QByteArray> bytes = test::await(repo->attachmentBytes(id));
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->isEmpty());
    EXPECT_EQ(test::await(repo->attachmentBytes(QStringLiteral("no-such-id"))), std::nullopt);
    EXPECT_TRUE(test::firstValue(repo->watchAttachments(d.id)).isEmpty());
}

// Listed by addedAt rather than insertion order: early is inserted after late but comes first.
// Only live attachments of this paper appear, as metadata without bytes; size 5 is the length of
// "early".
TEST_F(CompanyDocsTest, AttachmentsAreListedOldestFirstWithoutBytes)
{
    const CompanyDocument d = paper(CompanyDocKind::taxCard);
    const CompanyDocument other = paper(CompanyDocKind::importCard);
    const QString late = attach(d.id, "late", QStringLiteral("late.pdf"), localTime(2024, 6, 1));
    const QString early = attach(d.id, "early", QStringLiteral("early.pdf"), localTime(2024, 1, 1));
    attach(other.id, "other");
    test::await(repo->deleteAttachment(attach(d.id, "gone")));

    const QList<CompanyDocAttachmentMeta> listed = test::firstValue(repo->watchAttachments(d.id));
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0],
        (CompanyDocAttachmentMeta { .id = early,
            .companyDocId = d.id,
            .fileName = QStringLiteral("early.pdf"),
            .sizeBytes = 5,
            .addedAt = localTime(2024, 1, 1) }));
    EXPECT_EQ(listed[1].id, late);
}

// c1's papers come grouped in the kind order the expected list shows. Within trademarks, the
// unnamed paper comes first, then "A", then "ب". c2's paper is left out.
TEST_F(CompanyDocsTest, PapersOfAClientComeInKindOrderThenByName)
{
    paper(CompanyDocKind::trademark, QStringLiteral("c1"), QStringLiteral("ب"));
    paper(CompanyDocKind::gazettePublication);
    paper(CompanyDocKind::trademark, QStringLiteral("c1"), std::nullopt);
    paper(CompanyDocKind::trademark, QStringLiteral("c1"), QStringLiteral("A"));
    paper(CompanyDocKind::commercialRegister, QStringLiteral("c1"), QStringLiteral("z"));
    paper(CompanyDocKind::taxCard);
    paper(CompanyDocKind::companyContract, QStringLiteral("c2"));

    QStringList shown;
    for (const CompanyDocument& d : test::firstValue(repo->watchByClient(QStringLiteral("c1"))))
        shown.append(enumName(d.kind) + u':' + d.name.value_or(QStringLiteral("-")));
    EXPECT_EQ(shown,
        (QStringList { "commercialRegister:z", "taxCard:-", "gazettePublication:-", "trademark:-", "trademark:A",
            "trademark:ب" }));
}

TEST_F(CompanyDocsTest, TheJoinedListHoldsLivePapersOfLiveClients)
{
    auto client = [&](const QString& id, const QString& name) {
        direct(QStringLiteral("INSERT INTO clients (id, updated_at, device_id, name, type) VALUES (?, '1:0:d', 'd', "
                              "?, 'company')"),
            { SqlValue(id), SqlValue(name) });
    };
    // Only kept should remain: c2's client is soft-deleted, "nobody" has no client row, and the
    // importCard paper is deleted.
    client(QStringLiteral("c1"), QStringLiteral("شركة أ"));
    client(QStringLiteral("c2"), QStringLiteral("شركة ب"));
    const CompanyDocument kept = paper(CompanyDocKind::taxCard, QStringLiteral("c1"));
    paper(CompanyDocKind::taxCard, QStringLiteral("c2")); // its client is deleted below
    paper(CompanyDocKind::taxCard, QStringLiteral("nobody"));
    test::await(repo->deleteById(paper(CompanyDocKind::importCard, QStringLiteral("c1")).id));
    direct(QStringLiteral("UPDATE clients SET is_deleted = 1 WHERE id = 'c2'"));

    // The recorder collects every emission of the live list; waitForCount(1) waits for the first.
    test::Recorder<QList<CompanyDocWithClient>> all(repo->watchAllWithClientName());
    ASSERT_TRUE(all.waitForCount(1));
    EXPECT_EQ(*all.last().value, QList { (CompanyDocWithClient { kept, QStringLiteral("شركة أ") }) });

    // Renaming the client (a typed write to the clients table) re-runs the join.
    test::await(database->update(database->clients())
                    .where(database->clients().id.equals(QStringLiteral("c1")))
                    .write(ClientsCompanion { .name = QStringLiteral("شركة أ الجديدة") }));
    ASSERT_TRUE(test::spinUntil(
        [&] { return all.last().value && all.last().value->value(0).clientName == QStringLiteral("شركة أ الجديدة"); }));
    EXPECT_EQ(all.last().value->size(), 1);
}

// A paper this version cannot read (a kind from a newer peer, text in a date column) is left out
// of the joined list, and an unreadable attachment out of its paper's list; the others show.
TEST_F(CompanyDocsTest, AnUnreadableRowIsLeftOutOfTheJoinedListAndTheAttachments)
{
    direct(QStringLiteral("INSERT INTO clients (id, updated_at, device_id, name, type) VALUES ('c1', '1:0:d', 'd', "
                          "'شركة أ', 'company')"));
    const CompanyDocument sound = paper(CompanyDocKind::taxCard);
    const CompanyDocument unknownKind = paper(CompanyDocKind::importCard);
    const CompanyDocument textDate = paper(CompanyDocKind::trademark);
    // Raw SQL rewrites stored rows into values the reader cannot parse: an unknown kind and text
    // in a date column.
    direct(QStringLiteral("UPDATE company_documents SET kind = 'kindOfANewerVersion' WHERE id = ?"),
        { SqlValue(unknownKind.id) });
    direct(QStringLiteral("UPDATE company_documents SET valid_to = 'soon' WHERE id = ?"), { SqlValue(textDate.id) });

    test::Recorder<QList<CompanyDocWithClient>> all(repo->watchAllWithClientName());
    ASSERT_TRUE(all.waitForCount(1));
    // The list must still emit a value rather than an error when some rows cannot be read.
    ASSERT_TRUE(all.last().value) << all.last().error.toStdString();
    EXPECT_EQ(*all.last().value, QList { (CompanyDocWithClient { sound, QStringLiteral("شركة أ") }) });

    const QString kept = attach(sound.id, "kept");
    const QString bad = attach(sound.id, "bad");
    direct(QStringLiteral("UPDATE company_doc_attachments SET added_at = 'later' WHERE id = ?"), { SqlValue(bad) });
    test::Recorder<QList<CompanyDocAttachmentMeta>> attachments(repo->watchAttachments(sound.id));
    ASSERT_TRUE(attachments.waitForCount(1));
    ASSERT_TRUE(attachments.last().value) << attachments.last().error.toStdString();
    ASSERT_EQ(attachments.last().value->size(), 1);
    EXPECT_EQ(attachments.last().value->front().id, kept);

    // Repaired, the paper is back in the list.
    direct(
        QStringLiteral("UPDATE company_documents SET kind = 'importCard' WHERE id = ?"), { SqlValue(unknownKind.id) });
    // The repair is raw SQL, so a typed upsert follows it; that write to company_documents makes
    // the joined list run again and pick up the repaired paper.
    test::await(repo->upsert(sound));
    ASSERT_TRUE(test::spinUntil([&] { return all.last().value && all.last().value->size() == 2; }));
}

} // namespace
} // namespace bervasto
