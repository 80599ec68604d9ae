// The company papers' expiry labels, summaries and sheet, their attachments, the powers of
// attorney's rows and sheet, and the client detail's cards, over a real database where they write.

#include "core/util/formats.h"
#include "features/clients/application/clients_controller.h"
#include "features/clients/application/clients_providers.h"
#include "features/clients/presentation/client_detail.h"
#include "features/common/domain/document_too_large_exception.h"
#include "features/companies/application/company_docs_providers.h"
#include "features/companies/data/company_docs_repository.h"
#include "features/companies/presentation/companies_qml.h"
#include "features/companies/presentation/company_doc_view.h"
#include "features/powers_of_attorney/application/powers_of_attorney_controller.h"
#include "features/powers_of_attorney/application/powers_of_attorney_providers.h"
#include "features/powers_of_attorney/presentation/poas_qml.h"

#include "feature_test_support.h"
#include "time_zone.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace bervasto {
namespace {

using test::localTime;

// Local time is Cairo's for the test, whose clocks went forward at midnight into 26 April 2024
// (that day has 23 hours) and back at midnight into 1 November 2024 (25 hours).
class CairoTime : public ::testing::Test {
private:
    // The zone is held for each test in the fixture, so every localTime in it is Cairo local time.
    test::ScopedTimeZone zone_ { "Africa/Cairo" };
};

// Each row carries a failure label, the paper's kind, the moment to judge from, the expiry, and
// the label expected (nullopt when none should be shown).
struct ExpiryRow {
    const char* what;
    CompanyDocKind kind;
    QDateTime now;
    std::optional<QDateTime> validTo;
    std::optional<ExpiryLabel> expected;
};

TEST_F(CairoTime, ExpiryLabelsCountCalendarDays)
{
    // The fixture really spans the changes: the offsets either side differ.
    ASSERT_NE(localTime(2024, 4, 25, 12).offsetFromUtc(), localTime(2024, 4, 27, 12).offsetFromUtc());
    ASSERT_NE(localTime(2024, 10, 31, 12).offsetFromUtc(), localTime(2024, 11, 2, 12).offsetFromUtc());

    const auto register_ = CompanyDocKind::commercialRegister;
    // Days are counted by calendar date, not by elapsed 24-hour spans. One minute before midnight
    // on the expiry day is still "today", and a late hour the day before the 23-hour day still
    // counts 1 day. Rows at 30 days are urgent and rows at 31 are not, so the urgent flag covers
    // up to 30 days inclusive. A kind without validity gets no label even with an expiry set.
    const QList<ExpiryRow> rows {
        { "expired yesterday", register_, localTime(2024, 3, 10, 9), localTime(2024, 3, 9),
            ExpiryLabel { QStringLiteral("منتهي"), true } },
        { "long expired", CompanyDocKind::trademark, localTime(2024, 3, 10, 9), localTime(2020, 1, 1),
            ExpiryLabel { QStringLiteral("منتهي"), true } },
        { "today, late in the day", CompanyDocKind::taxCard, localTime(2024, 3, 10, 23, 59), localTime(2024, 3, 10),
            ExpiryLabel { QStringLiteral("ينتهي اليوم"), true } },
        { "tomorrow across the spring change", register_, localTime(2024, 4, 25, 0), localTime(2024, 4, 26),
            ExpiryLabel { QStringLiteral("باقي ١ يوم"), true } },
        { "tomorrow, late in the day before the change", register_, localTime(2024, 4, 25, 23, 30),
            localTime(2024, 4, 26), ExpiryLabel { QStringLiteral("باقي ١ يوم"), true } },
        { "tomorrow across the autumn change", CompanyDocKind::importCard, localTime(2024, 10, 31, 0),
            localTime(2024, 11, 1), ExpiryLabel { QStringLiteral("باقي ١ يوم"), true } },
        { "today on the 25-hour day", CompanyDocKind::exportCard, localTime(2024, 10, 31, 23, 30),
            localTime(2024, 10, 31), ExpiryLabel { QStringLiteral("ينتهي اليوم"), true } },
        { "30 days, over the change", CompanyDocKind::syndicateCard, localTime(2024, 4, 10, 8), localTime(2024, 5, 10),
            ExpiryLabel { QStringLiteral("باقي ٣٠ يوم"), true } },
        { "31 days", register_, localTime(2024, 4, 10, 8), localTime(2024, 5, 11),
            ExpiryLabel { QStringLiteral("باقي ٣١ يوم"), false } },
        { "no expiry", register_, localTime(2024, 4, 10), std::nullopt, std::nullopt },
        { "a kind without validity", CompanyDocKind::companyContract, localTime(2024, 4, 10), localTime(2024, 4, 11),
            std::nullopt },
    };
    for (const ExpiryRow& row : rows) {
        CompanyDocument doc = CompanyDocument::create(QStringLiteral("c"), row.kind);
        // validTo is set after create so that the kind alone decides whether a label is possible.
        doc.validTo = row.validTo;
        EXPECT_EQ(expiryLabel(doc, row.now), row.expected) << row.what;
    }
}

TEST(PaperSummaryTest, PartsPresentElseTheDateElseADash)
{
    const ArabicDateFormatter dates;
    CompanyDocument doc = CompanyDocument::create(QStringLiteral("c"), CompanyDocKind::trademark);
    // With no parts and no date the summary is a lone dash.
    EXPECT_EQ(paperSummary(doc, dates), QStringLiteral("—"));
    doc.date = localTime(2024, 5, 7);
    // With only a date, the summary is that date in medium format.
    EXPECT_EQ(paperSummary(doc, dates), dates.mediumDate(*doc.date));
    doc.number = QStringLiteral("12");
    doc.name = QStringLiteral("النور");
    doc.court = QStringLiteral("شمال");
    // Once any of name, number or court is present, they are joined in that order with a middle
    // dot, and the date is no longer shown.
    EXPECT_EQ(paperSummary(doc, dates), QStringLiteral("النور · 12 · شمال"));
}

TEST(AttachmentSubtitleTest, NumberAndValidity)
{
    const ArabicDateFormatter dates;
    const QDateTime from = localTime(2024, 1, 2);
    const QDateTime to = localTime(2025, 1, 2);
    CompanyDocAttachmentMeta meta { .id = QStringLiteral("a"),
        .companyDocId = QStringLiteral("d"),
        .fileName = QStringLiteral("f.pdf"),
        .sizeBytes = 1,
        .addedAt = from };
    // With no number and no validity the subtitle is empty.
    EXPECT_EQ(attachmentSubtitle(meta, dates), QString());
    meta.validTo = to;
    EXPECT_EQ(attachmentSubtitle(meta, dates), QStringLiteral("حتى ") + dates.mediumDate(to));
    meta.validFrom = from;
    meta.attachmentNumber = QStringLiteral("7");
    // The number comes first, then the from and to dates, joined with a middle dot. Each part is
    // left out when its field is absent.
    EXPECT_EQ(attachmentSubtitle(meta, dates),
        QStringLiteral("رقم المرفق: 7 · من ") + dates.mediumDate(from) + QStringLiteral(" إلى ")
            + dates.mediumDate(to));
    meta.validTo.reset();
    meta.attachmentNumber.reset();
    EXPECT_EQ(attachmentSubtitle(meta, dates), QStringLiteral("من ") + dates.mediumDate(from));
}

TEST(PaperReminderTest, DefaultItemFirstAndUnknownLeadsShowIt)
{
    EXPECT_EQ(paperReminderLabels(),
        (QStringList { QStringLiteral("افتراضي (قبل شهر)"), QStringLiteral("بدون تذكير"), QStringLiteral("قبل أسبوع"),
            QStringLiteral("قبل أسبوعين"), QStringLiteral("قبل شهر"), QStringLiteral("قبل شهرين") }));
    // Stored leads are in minutes (10080 is 7 × 1440). A missing value and any minute count not on
    // the list both show the default item at index 0, and -1 is the no-reminder item.
    const QList<std::pair<std::optional<int>, int>> rows { { std::nullopt, 0 }, { -1, 1 }, { 10080, 2 }, { 20160, 3 },
        { 43200, 4 }, { 86400, 5 }, { 1440, 0 }, { 0, 0 } };
    for (const auto& [stored, index] : rows)
        EXPECT_EQ(paperReminderIndex(stored), index) << stored.value_or(-99);
    // Index 0 stores nothing, so the default applies, and index 1 stores -1.
    EXPECT_EQ(paperReminderValue(0), std::nullopt);
    EXPECT_EQ(paperReminderValue(1), -1);
    EXPECT_EQ(paperReminderValue(5), 86400);
}

// What the sheet lists for each kind: labels in order, which are dates, and the reminder.
TEST(CompanyDocEditorTest, FieldsShownPerKind)
{
    struct KindRow {
        CompanyDocKind kind;
        QString title;
        QStringList labels;
        // This list runs parallel to labels. Each entry says whether that field is picked as a
        // date.
        QList<bool> dates;
        bool reminder;
    };
    const QList<KindRow> rows {
        { CompanyDocKind::commercialRegister, QStringLiteral("السجل التجاري"),
            { QStringLiteral("رقم السجل"), QStringLiteral("مكتب الإصدار"), QStringLiteral("مركز الإيداع"),
                QStringLiteral("تاريخ الإيداع"), QStringLiteral("رقم التجديد"), QStringLiteral("تاريخ الانتهاء") },
            { false, false, false, true, false, true }, true },
        { CompanyDocKind::taxCard, QStringLiteral("البطاقة الضريبية"),
            { QStringLiteral("رقم الملف"), QStringLiteral("رقم التسجيل"), QStringLiteral("التاريخ"),
                QStringLiteral("بداية السريان"), QStringLiteral("نهاية السريان") },
            { false, false, true, true, true }, true },
        { CompanyDocKind::companyContract, QStringLiteral("عقد الشركة"),
            { QStringLiteral("رقم الشهر العقاري"), QStringLiteral("المحكمة") }, { false, false }, false },
        { CompanyDocKind::incorporationCertificate, QStringLiteral("شهادة التأسيس"),
            { QStringLiteral("الرقم"), QStringLiteral("التاريخ"), QStringLiteral("جهة الإصدار") },
            { false, true, false }, false },
        { CompanyDocKind::gazettePublication, QStringLiteral("نشر الصحيفة"), { QStringLiteral("تاريخ تقديم الطلب") },
            { true }, false },
        { CompanyDocKind::syndicateCard, QStringLiteral("الكارنيه النقابي"),
            { QStringLiteral("الرقم"), QStringLiteral("التاريخ"), QStringLiteral("بداية السريان"),
                QStringLiteral("نهاية السريان") },
            { false, true, true, true }, true },
        { CompanyDocKind::trademark, QStringLiteral("علامة تجارية"),
            { QStringLiteral("اسم العلامة"), QStringLiteral("رقم التسجيل"), QStringLiteral("الفئة"),
                QStringLiteral("تاريخ التسجيل"), QStringLiteral("تاريخ الانتهاء") },
            { false, false, false, true, true }, true },
    };
    for (const KindRow& row : rows) {
        CompanyDocEditor editor;
        // An empty paper id opens a new paper of the given kind for client "c".
        editor.open(QStringLiteral("c"), int(row.kind), QString());
        EXPECT_EQ(editor.title(), row.title);
        EXPECT_TRUE(editor.isNew());
        EXPECT_EQ(editor.hasReminder(), row.reminder) << row.title.toStdString();
        EXPECT_EQ(editor.reminderIndex(), 0);
        QStringList labels;
        QList<bool> dates;
        // Each field is a variant map read by its "label" and "isDate" keys, in display order.
        for (const QVariant& field : editor.fields()) {
            labels.append(field.toMap().value(QStringLiteral("label")).toString());
            dates.append(field.toMap().value(QStringLiteral("isDate")).toBool());
        }
        EXPECT_EQ(labels, row.labels) << row.title.toStdString();
        EXPECT_EQ(dates, row.dates) << row.title.toStdString();
    }
}

TEST(CompanyDocEditorTest, TextsAreTrimmedAndDatesShowTheirLabel)
{
    CompanyDocEditor editor;
    editor.open(QStringLiteral("c"), int(CompanyDocKind::commercialRegister), QString());
    const int number = int(CompanyDocField::number);
    const int validTo = int(CompanyDocField::validTo);
    // Text is trimmed, and text that is blank after trimming clears the field to absent.
    editor.setText(number, QStringLiteral("   "));
    EXPECT_EQ(editor.workingCopy().number, std::nullopt);
    editor.setText(number, QStringLiteral(" 42 "));
    EXPECT_EQ(editor.workingCopy().number, QStringLiteral("42"));
    // With no date set, a date field's text is only its label.
    EXPECT_EQ(editor.dateTextOf(validTo), QStringLiteral("تاريخ الانتهاء"));
    editor.setDate(validTo, localTime(2024, 5, 7, 15, 30));
    // The time of day is dropped, so the stored date is the start of that local day.
    EXPECT_EQ(editor.workingCopy().validTo, localTime(2024, 5, 7));
    const QString text = editor.dateTextOf(validTo);
    EXPECT_TRUE(text.startsWith(QStringLiteral("تاريخ الانتهاء: "))) << text.toStdString();
    // Once a date is set, the label is followed by the date, whose day shows in Arabic-Indic
    // digits.
    EXPECT_TRUE(text.contains(QStringLiteral("٧"))) << text.toStdString();
    editor.setReminderIndex(1);
    // Index 1 stores -1, and going back to index 0 clears the field to nullopt.
    EXPECT_EQ(editor.workingCopy().reminderMinutesBefore, -1);
    editor.setReminderIndex(0);
    EXPECT_EQ(editor.workingCopy().reminderMinutesBefore, std::nullopt);
}

class CompanyPapersTest : public test::ProviderTest {
protected:
    void SetUp() override
    {
        ProviderTest::SetUp();
        // A real company client is stored first, so the papers saved below have an owner in the
        // database.
        Client company = Client::create(QStringLiteral("شركة النور"));
        company.type = ClientType::company;
        test::await(container->read(clientsControllerProvider)->add(company));
        clientId = company.id;
    }

    bool waitFor(SheetEditor& editor)
    {
        QSignalSpy done(&editor, &SheetEditor::done);
        QSignalSpy failed(&editor, &SheetEditor::failed);
        // This is true only if done fired once, and false on a timeout or when failed fired
        // instead.
        return test::spinUntil([&] { return done.count() + failed.count() > 0; }) && done.count() == 1;
    }

    // firstValue takes the first emission of the repository's watch, so it shows what is stored
    // now.
    QList<CompanyDocument> papers() { return test::firstValue(repository()->watchByClient(clientId)); }
    QList<CompanyDocAttachmentMeta> attachmentsOf(const QString& paperId)
    {
        return test::firstValue(repository()->watchAttachments(paperId));
    }
    std::shared_ptr<CompanyDocsRepository> repository() { return container->read(companyDocsRepositoryProvider); }

    // Saves a new paper of the kind through the sheet's editor; its id.
    QString addPaper(CompanyDocKind kind, const QString& number)
    {
        CompanyDocEditor editor(*container);
        editor.open(clientId, int(kind), QString());
        editor.setText(int(CompanyDocField::number), number);
        editor.save();
        // saving is true right after save returns, so the store runs asynchronously.
        EXPECT_TRUE(editor.saving());
        editor.save(); // a second press while saving stores nothing more
        EXPECT_TRUE(waitFor(editor));
        EXPECT_FALSE(editor.saving());
        return editor.workingCopy().id;
    }

    // A file of `size` bytes attached through the attachments block; whether it was stored.
    bool attachFile(const QString& paperId, qint64 size, const QString& name = QStringLiteral("scan.pdf"))
    {
        const QString path = files.filePath(name);
        QFile file(path);
        // A file of exactly `size` bytes of 'x' is written in the temporary directory. Any write
        // error counts as not attached.
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(size, 'x')) != size)
            return false;
        file.close();
        CompanyAttachments attachments(*container);
        attachments.setPaperId(paperId);
        QSignalSpy tooLarge(&attachments, &CompanyAttachments::tooLarge);
        QSignalSpy wanted(&attachments, &CompanyAttachments::dataWanted);
        QSignalSpy attached(&attachments, &CompanyAttachments::attached);
        // Choosing the path checks its size first. A file over the limit emits tooLarge, otherwise
        // dataWanted asks for the number and validity.
        attachments.choosePath(path);
        if (tooLarge.count() == 1) {
            attachments.attach(QString(), {}, {}); // nothing is pending: nothing is stored
            return false;
        }
        EXPECT_EQ(wanted.count(), 1);
        // The number is trimmed to "9", validFrom is left empty, and validTo is cut to the start
        // of its day.
        attachments.attach(QStringLiteral(" 9 "), {}, localTime(2025, 2, 1, 13));
        return test::spinUntil([&] { return attached.count() == 1; });
    }

    QTemporaryDir files;
    QString clientId;
};

TEST_F(CompanyPapersTest, AttachmentsAtTheLimitAndOneByteOver)
{
    constexpr qint64 kLimit = 5'242'880; // 5 MiB, exactly this many is taken
    const QString paper = addPaper(CompanyDocKind::taxCard, QStringLiteral("1"));
    EXPECT_TRUE(attachFile(paper, kLimit, QStringLiteral("fits.pdf")));
    // One byte over the limit is refused with no row stored, so only fits.pdf is listed below.
    EXPECT_FALSE(attachFile(paper, kLimit + 1, QStringLiteral("over.pdf")));
    const auto stored = attachmentsOf(paper);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].fileName, QStringLiteral("fits.pdf"));
    EXPECT_EQ(stored[0].sizeBytes, kLimit);
    EXPECT_EQ(stored[0].attachmentNumber, QStringLiteral("9"));
    EXPECT_EQ(stored[0].validFrom, std::nullopt);
    EXPECT_EQ(stored[0].validTo, localTime(2025, 2, 1));
    // addedAt is stamped from the test clock, not from the file.
    EXPECT_EQ(stored[0].addedAt, clock->now());
    // The stored bytes are the whole file, not only its metadata.
    EXPECT_EQ(test::await(repository()->attachmentBytes(stored[0].id))->size(), kLimit);
}

TEST_F(CompanyPapersTest, ASecondLivePaperOfAKindReplacesTheFirstWithItsAttachments)
{
    const QString first = addPaper(CompanyDocKind::commercialRegister, QStringLiteral("100"));
    ASSERT_TRUE(attachFile(first, 10));
    const QString attachment = attachmentsOf(first).value(0).id;
    const QString mark = addPaper(CompanyDocKind::trademark, QStringLiteral("t1"));
    // The second commercial register replaces the first one, which was still live, while the
    // trademark between them is untouched.
    const QString second = addPaper(CompanyDocKind::commercialRegister, QStringLiteral("200"));

    const auto live = papers();
    QStringList ids;
    for (const CompanyDocument& d : live)
        ids.append(d.id);
    EXPECT_EQ(ids, (QStringList { second, mark }));
    // The replaced paper's attachment goes with it. Its bytes read back empty and its row is kept
    // but marked deleted.
    EXPECT_TRUE(attachmentsOf(first).isEmpty());
    EXPECT_EQ(test::await(repository()->attachmentBytes(attachment)), QByteArray(""));
    EXPECT_TRUE(rowOf(database->companyDocAttachments(), attachment)->isDeleted);

    // A second trademark keeps the first.
    addPaper(CompanyDocKind::trademark, QStringLiteral("t2"));
    EXPECT_EQ(papers().size(), 3);
}

TEST_F(CompanyPapersTest, EditingKeepsAnUnlistedLeadAndTheListShowsRows)
{
    CompanyDocument doc = CompanyDocument::create(clientId, CompanyDocKind::commercialRegister);
    // 1440 minutes is not one of the listed leads, which is the case that editing must not
    // overwrite.
    doc.reminderMinutesBefore = 1440;
    doc.number = QStringLiteral("5");
    doc.validTo = clock->now().addDays(1);
    // The paper is written straight through the repository, bypassing the sheet.
    test::await(repository()->upsert(doc));

    CompanyPapersListModel list;
    list.setClientId(clientId);
    list.attachTo(*container);
    // The list model fills asynchronously after attachTo, so the test spins until it has the row.
    ASSERT_TRUE(test::spinUntil([&] { return list.count() == 1; }));
    const QVariantMap row = list.get(0);
    EXPECT_EQ(row.value(QStringLiteral("summary")).toString(), QStringLiteral("5"));
    EXPECT_EQ(row.value(QStringLiteral("expiryText")).toString(), QStringLiteral("باقي ١ يوم"));
    EXPECT_TRUE(row.value(QStringLiteral("expiryUrgent")).toBool());
    // A kind with a live paper cannot be added again, except trademark, which allows several.
    EXPECT_FALSE(list.canAdd().value(int(CompanyDocKind::commercialRegister)));
    EXPECT_TRUE(list.canAdd().value(int(CompanyDocKind::taxCard)));
    EXPECT_TRUE(list.canAdd().value(int(CompanyDocKind::trademark)));

    CompanyDocEditor editor(*container);
    editor.open(clientId, int(CompanyDocKind::commercialRegister), doc.id);
    EXPECT_FALSE(editor.isNew());
    // The unlisted 1440 shows as the default item at index 0.
    EXPECT_EQ(editor.reminderIndex(), 0);
    EXPECT_EQ(editor.textOf(int(CompanyDocField::number)), QStringLiteral("5"));
    editor.save();
    ASSERT_TRUE(waitFor(editor));
    // Saving without touching the reminder keeps 1440 and does not store nullopt for index 0.
    EXPECT_EQ(papers().value(0).reminderMinutesBefore, 1440);

    editor.remove();
    ASSERT_TRUE(waitFor(editor));
    EXPECT_TRUE(papers().isEmpty());
}

TEST_F(CompanyPapersTest, AFailedStoreReportsAndKeepsTheWorkingCopy)
{
    CompanyDocEditor editor(*container);
    editor.open(clientId, int(CompanyDocKind::taxCard), QString());
    editor.setText(int(CompanyDocField::number), QStringLiteral("77"));
    // The table is replaced with one of a different shape, so the store fails inside the database.
    direct(QStringLiteral("DROP TABLE company_documents; CREATE TABLE company_documents(x);"));
    QSignalSpy failed(&editor, &SheetEditor::failed);
    QSignalSpy done(&editor, &SheetEditor::done);
    editor.save();
    ASSERT_TRUE(test::spinUntil([&] { return failed.count() == 1; }));
    EXPECT_EQ(done.count(), 0);
    EXPECT_FALSE(editor.saving());
    // After the failure the editor is still new, with the typed number kept, so the user can
    // retry.
    EXPECT_TRUE(editor.isNew());
    EXPECT_EQ(editor.workingCopy().number, QStringLiteral("77"));
}

TEST(PoaRowTest, TitleAndSecondLine)
{
    const ArabicDateFormatter dates;
    PowerOfAttorney poa = PowerOfAttorney::create(QStringLiteral("c1"));
    // A new power of attorney is general, with no number and an empty second line.
    EXPECT_EQ(poaTitle(poa), QStringLiteral("توكيل (عام)"));
    EXPECT_EQ(poaSubtitle(poa, dates), QString());
    poa.number = QStringLiteral("123");
    poa.type = PoaType::special;
    poa.date = localTime(1985, 3, 4);
    poa.notaryOffice = QStringLiteral("الشهر العقاري");
    // The number is shown in Arabic-Indic digits and the type name follows in brackets.
    EXPECT_EQ(poaTitle(poa), QStringLiteral("توكيل ١٢٣ (خاص)"));
    // The second line joins the medium date and the notary office with a bullet.
    EXPECT_EQ(poaSubtitle(poa, dates), dates.mediumDate(*poa.date) + QStringLiteral(" • الشهر العقاري"));
}

class PoaEditorTest : public test::ProviderTest {
protected:
    QList<PowerOfAttorney> listed()
    {
        return test::firstValue(
            container->read(powersOfAttorneyRepositoryProvider)->watchByClient(QStringLiteral("c1")));
    }
    // The given member function is called, then the test waits until done has fired once.
    bool run(PoaEditor& editor, void (PoaEditor::*action)())
    {
        QSignalSpy done(&editor, &SheetEditor::done);
        (editor.*action)();
        return test::spinUntil([&] { return done.count() == 1; });
    }
};

TEST_F(PoaEditorTest, NewEmptyThenEditedKeepsItsCaseThenDeleted)
{
    PoaEditor editor(*container);
    editor.open(QStringLiteral("c1"), QString());
    EXPECT_EQ(editor.title(), QStringLiteral("توكيل جديد"));
    EXPECT_EQ(editor.dateText(), QStringLiteral("تحديد التاريخ"));
    // A blank number is stored as absent.
    editor.setField(&PoaForm::number, QStringLiteral("   "));
    ASSERT_TRUE(run(editor, &PoaEditor::save));
    auto stored = listed();
    ASSERT_EQ(stored.size(), 1);
    // Apart from id, client and the general type, every field stays at its default, so nothing
    // blank is stored as empty text.
    const PowerOfAttorney expected { .id = stored[0].id, .clientId = QStringLiteral("c1"), .type = PoaType::general };
    EXPECT_EQ(stored[0], expected);

    // A case link no screen sets survives an edit.
    PowerOfAttorney linked = stored[0];
    linked.caseId = QStringLiteral("case-9");
    // The case link is set through the controller, since no sheet field sets it.
    test::await(container->read(powersOfAttorneyControllerProvider)->add(linked));
    // The test waits until the provider sees the link, so the editor below opens the linked
    // version.
    ASSERT_TRUE(test::spinUntil([&] {
        const auto v = container->read(poasByClientProvider(QStringLiteral("c1"))).value;
        return v && v->size() == 1 && v->at(0).caseId;
    }));
    PoaEditor edit(*container);
    edit.open(QStringLiteral("c1"), linked.id);
    EXPECT_EQ(edit.title(), QStringLiteral("تعديل التوكيل"));
    edit.setField(&PoaForm::number, QStringLiteral(" 55 "));
    edit.setField(&PoaForm::type, int(PoaType::special));
    // 99 is not a PoaType value, so the type stays special.
    edit.setField(&PoaForm::type, 99); // names no type: ignored
    // The time of day is dropped, as the stored date further down shows.
    edit.setDate(localTime(1980, 1, 1, 18));
    EXPECT_TRUE(edit.dateText().startsWith(QStringLiteral("التاريخ: ")));
    ASSERT_TRUE(run(edit, &PoaEditor::save));
    stored = listed();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].number, QStringLiteral("55"));
    EXPECT_EQ(stored[0].type, PoaType::special);
    EXPECT_EQ(stored[0].date, localTime(1980, 1, 1));
    // The edit keeps the case link it never showed.
    EXPECT_EQ(stored[0].caseId, QStringLiteral("case-9"));

    // The test waits for the edited number to reach the provider before the removal editor opens
    // it.
    ASSERT_TRUE(test::spinUntil([&] {
        const auto v = container->read(poasByClientProvider(QStringLiteral("c1"))).value;
        return v && v->size() == 1 && v->at(0).number;
    }));
    PoaEditor removal(*container);
    removal.open(QStringLiteral("c1"), linked.id);
    ASSERT_TRUE(run(removal, &PoaEditor::remove));
    EXPECT_TRUE(listed().isEmpty());
}

TEST_F(PoaEditorTest, AFormWrittenBackTakesItsFieldsButNotADateOrAnUnnamedType)
{
    PoaEditor editor(*container);
    editor.open(QStringLiteral("c1"), QString());
    editor.setDate(localTime(1980, 1, 1, 18));
    QSignalSpy changes(&editor, &SheetEditor::formChanged);
    // Writing back an unchanged form emits no formChanged.
    editor.setForm(editor.form());
    EXPECT_EQ(changes.count(), 0);

    PoaForm back = editor.form();
    back.number = QStringLiteral("7");
    // The number is taken, while type 99 and a cleared date are ignored. The type stays general
    // and the date stays the day start set earlier.
    back.type = 99;
    back.date = std::nullopt;
    editor.setForm(back);
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(editor.form().number, QStringLiteral("7"));
    EXPECT_EQ(editor.form().type, int(PoaType::general));
    EXPECT_EQ(editor.form().date, localTime(1980, 1, 1));
}

TEST(ClientDetailCardsTest, RowsPresentOnlyAndCompanyContactOnlyForCompanies)
{
    Client client = Client::create(QStringLiteral("x"));
    // A client with no optional fields has no info rows.
    EXPECT_TRUE(clientInfoRows(client).isEmpty());
    client.notes = QStringLiteral("ملاحظة");
    EXPECT_EQ(clientInfoRows(client), (QList<DetailRow> { { QStringLiteral("ملاحظات"), QStringLiteral("ملاحظة") } }));
    client.phone = QStringLiteral("0100 123");
    client.nationalId = QStringLiteral("29");
    // Rows come in a fixed order (phone, national id, notes), whatever order they were set in, and
    // digits are shown as Arabic-Indic.
    EXPECT_EQ(clientInfoRows(client),
        (QList<DetailRow> { { QStringLiteral("الهاتف"), QStringLiteral("٠١٠٠ ١٢٣") },
            { QStringLiteral("الرقم القومي"), QStringLiteral("٢٩") },
            { QStringLiteral("ملاحظات"), QStringLiteral("ملاحظة") } }));
    client.contactPhone = QStringLiteral("012");
    // Contact rows stay empty for an individual even when contactPhone is set. They appear only
    // once the type is company.
    EXPECT_TRUE(companyContactRows(client).isEmpty());
    client.type = ClientType::company;
    EXPECT_EQ(
        companyContactRows(client), (QList<DetailRow> { { QStringLiteral("رقم التواصل"), QStringLiteral("٠١٢") } }));
}

TEST(ClientDetailCardsTest, TheDeleteQuestionCountsTheCases)
{
    // With no cases only the irreversibility sentence is shown. With cases, a sentence giving
    // their count in Arabic-Indic digits comes first.
    EXPECT_EQ(clientDeleteMessage(0), QStringLiteral("لا يمكن التراجع عن هذا الإجراء."));
    EXPECT_EQ(
        clientDeleteMessage(2), QStringLiteral("لهذا الموكل ٢ قضية ستبقى دون موكل. لا يمكن التراجع عن هذا الإجراء."));
}

} // namespace
} // namespace bervasto
