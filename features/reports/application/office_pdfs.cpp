/*
 * Turns a case's content or the office's figures into a print::PageDocument, a flat list of rows,
 * and hands that list to print::writePdf for the PDF bytes. Each builder picks a RowStyle constant
 * that fixes the sizes and spaces of titles, headings and label-value lines, then appends rows top
 * to bottom in printed order. Nothing here measures or paginates. Dates go through
 * ArabicDateFormatter, amounts through moneyText and counts through arabicNumber, while each
 * document file name is wrapped by leftToRightRun so it keeps its reading order on a right-to-left
 * page.
 */
#include "features/reports/application/office_pdfs.h"

#include "core/util/formats.h"
#include "features/cases/domain/legal_case.h"
#include "features/documents/domain/document.h"
#include "features/expenses/domain/expense.h"
#include "features/payments/domain/payment.h"
#include "features/sessions/domain/session.h"

namespace bervasto {

using print::PageRow;
using print::RowKind;

namespace {

// Printed under the sessions or documents heading when that list is empty, and in place of an
// absent agreed fee.
const QString kDash = QStringLiteral("—");

// A file name as one left-to-right run isolated from the line (LRI ... PDI), with a left-to-right
// mark after each stretch of Arabic words (spaces and punctuation between them stay inside) so the
// digits and Latin letters after it keep their place: "مسح-1797483153297.png" reads in its own
// order on a right-to-left page.
QString leftToRightRun(const QString& name)
{
    // Strong right-to-left classes, Arabic letters (AL) included; only these can end a stretch
    // that needs a mark.
    const auto rightToLeft = [](QChar c) { return c.direction() == QChar::DirR || c.direction() == QChar::DirAL; };
    // Characters that take their direction from their neighbours. A run of these between two
    // Arabic letters stays part of the Arabic stretch, so no mark goes before it.
    const auto neutral = [](QChar c) {
        switch (c.direction()) {
        case QChar::DirWS:
        case QChar::DirON:
        case QChar::DirCS:
        case QChar::DirES:
        case QChar::DirET:
        case QChar::DirBN:
        case QChar::DirS: return true;
        default: return false;
        }
    };
    // Opens with LRI (U+2066). The matching PDI (U+2069) is added at the return, so the run never
    // spills into the text around it.
    QString run(QChar(u'\u2066'));
    for (qsizetype i = 0; i < name.size(); ++i) {
        run.append(name.at(i));
        // Other characters are copied unchanged; only a right-to-left character can need a mark
        // after it.
        if (!rightToLeft(name.at(i)))
            continue;
        // Looks past neutrals to the next character that has a direction. Example: in
        // "مسح-1797483153297.png" the last Arabic letter is followed by '-' (skipped), then '1',
        // which is not right-to-left.
        qsizetype next = i + 1;
        while (next < name.size() && neutral(name.at(next)))
            ++next;
        // The mark goes right after the stretch's last letter, before any neutrals, at the end of
        // the name or before a digit or Latin letter. An Arabic letter followed, past neutrals, by
        // another gets none.
        if (next == name.size() || !rightToLeft(name.at(next)))
            run.append(QChar(u'\u200E'));
    }
    return run + QChar(u'\u2069');
}

// The builders of the rows, with each document's own sizes and spaces.
struct RowStyle {
    // titleSize and dateSize size the title row's start text and the date at its end.
    qreal titleSize;
    qreal dateSize;
    qreal headingSize;
    // The space above and below each heading, and lineSpace above and below each label-value line.
    qreal headingAbove;
    qreal headingBelow;
    qreal lineSpace;

    // One bold row carries both the title at the start and the date at the end.
    PageRow title(QString text, QString date) const
    {
        return { .kind = RowKind::Title,
            .start = std::move(text),
            .end = std::move(date),
            .startSize = titleSize,
            .endSize = dateSize,
            .bold = true };
    }
    PageRow heading(QString text) const
    {
        return { .kind = RowKind::Heading,
            .start = std::move(text),
            .startSize = headingSize,
            .bold = true,
            .spaceAbove = headingAbove,
            .spaceBelow = headingBelow };
    }
    // Label at the start and value at the end; no size is set here.
    PageRow line(QString label, QString value) const
    {
        return { .kind = RowKind::Line,
            .start = std::move(label),
            .end = std::move(value),
            .spaceAbove = lineSpace,
            .spaceBelow = lineSpace };
    }
    // Dividers, free text and bullets do not depend on the style, so they are static and shared by
    // both documents.
    static PageRow divider() { return { .kind = RowKind::Divider, .spaceAbove = 8, .spaceBelow = 8 }; }
    static PageRow text(QString text, qreal size = 0)
    {
        return { .kind = RowKind::Text, .start = std::move(text), .startSize = size };
    }
    static PageRow bullet(QString text) { return { .kind = RowKind::Bullet, .start = std::move(text) }; }
};

// The case file's sizes; the report's style uses a larger date, larger headings and more spacing.
constexpr RowStyle kCaseStyle {
    .titleSize = 22, .dateSize = 11, .headingSize = 14, .headingAbove = 12, .headingBelow = 4, .lineSpace = 2
};
constexpr RowStyle kReportStyle {
    .titleSize = 22, .dateSize = 12, .headingSize = 15, .headingAbove = 14, .headingBelow = 4, .lineSpace = 3
};

// The numeric date as the formatter writes it, used for the title date and for each session's
// date.
QString dateText(const QDateTime& dateTime)
{
    return ArabicDateFormatter().numericDate(dateTime);
}

} // namespace

// Appends the title with today's date, the court, type and status line, a divider, then the case
// data, sessions, expenses, fees and documents sections. Each list is printed in the order content
// gives it. Unlike the report, no title and no single-page flag are set.
print::PageDocument caseFileDocument(const CaseFileContent& content, const QByteArray& font, const QDateTime& now)
{
    const LegalCase& c = content.legalCase;
    const RowStyle& s = kCaseStyle;
    print::PageDocument document; // no job name: the dialog names the printout itself
    document.margin = 32;
    document.font = font;
    QList<PageRow>& rows = document.rows;

    rows.append(s.title(c.displayTitle(), dateText(now)));
    rows.append(RowStyle::text(
        label(c.court) + QStringLiteral(" • ") + label(c.caseType) + QStringLiteral(" • ") + label(c.status), 12));
    rows.append(RowStyle::divider());

    rows.append(s.heading(QStringLiteral("بيانات الدعوى")));
    // An absent optional field prints no line at all, rather than a label with a dash.
    const auto optionalLine = [&](const QString& name, const std::optional<QString>& value) {
        if (value)
            rows.append(s.line(name, *value));
    };
    optionalLine(QStringLiteral("الموكل"), content.clientName);
    rows.append(s.line(QStringLiteral("صفة الموكل"), label(c.clientRole)));
    optionalLine(QStringLiteral("رقم الملف"), c.fileNumber);
    // A present circuit is converted with toArabicDigits; the ternary gives the optional the
    // helper expects.
    optionalLine(QStringLiteral("الدائرة"), c.circuit ? std::optional(toArabicDigits(*c.circuit)) : std::nullopt);
    optionalLine(QStringLiteral("الموضوع"), c.subject);
    optionalLine(QStringLiteral("الخصم"), c.opponentName);
    optionalLine(QStringLiteral("صفة الخصم"), c.opponentRole);

    rows.append(s.heading(QStringLiteral("الجلسات")));
    if (content.sessions.isEmpty())
        rows.append(RowStyle::text(kDash));
    for (const Session& session : content.sessions)
        rows.append(s.line(dateText(session.date), label(session.decision)));

    rows.append(s.heading(QStringLiteral("المصاريف")));
    // The total line is printed even with no expenses, then summing to 0. Example: expenses of 150
    // and 350 give a total line of moneyText(500).
    double expensesTotal = 0.0;
    for (const Expense& expense : content.expenses) {
        rows.append(s.line(label(expense.category), moneyText(expense.amount)));
        expensesTotal += expense.amount;
    }
    rows.append(s.line(QStringLiteral("الإجمالي"), moneyText(expensesTotal)));

    // Collected sums all of the case's payments. Example: a fee of 1000 with payments of 400 and
    // 700 prints 1000, 1100 and a remaining -100.
    double collected = 0.0;
    for (const Payment& payment : content.payments)
        collected += payment.amount;
    rows.append(s.heading(QStringLiteral("الأتعاب")));
    // Without an agreed fee the agreed line shows the dash and the remaining line is left out.
    rows.append(s.line(QStringLiteral("المتفق عليها"), c.feeAmount ? moneyText(*c.feeAmount) : kDash));
    rows.append(s.line(QStringLiteral("المحصّل"), moneyText(collected)));
    if (c.feeAmount)
        rows.append(s.line(QStringLiteral("المتبقي"), moneyText(*c.feeAmount - collected)));

    rows.append(s.heading(QStringLiteral("المستندات")));
    if (content.documents.isEmpty())
        rows.append(RowStyle::text(kDash));
    for (const Document& item : content.documents)
        rows.append(RowStyle::bullet(leftToRightRun(item.fileName)));
    return document;
}

// Any exception writePdf throws passes to the caller.
QByteArray buildCasePdf(const CaseFileContent& content, const QByteArray& font, const QDateTime& now)
{
    return print::writePdf(caseFileDocument(content, font, now));
}

// Sets a title, singlePage and a wider margin than the case file. With includeFinance false, the
// expenses total and the whole fees section are left out, while the counts, statuses and tasks
// always print.
print::PageDocument reportDocument(
    const ReportSummary& summary, const QByteArray& font, bool includeFinance, const QDateTime& now)
{
    const RowStyle& s = kReportStyle;
    print::PageDocument document;
    document.title = QStringLiteral("تقرير المكتب");
    document.margin = 56.69;
    document.singlePage = true;
    document.font = font;
    QList<PageRow>& rows = document.rows;

    rows.append(s.title(QStringLiteral("تقرير المكتب"), dateText(now)));
    rows.append(RowStyle::divider());
    rows.append(s.line(QStringLiteral("الدعاوى"), arabicNumber(summary.casesCount)));
    rows.append(s.line(QStringLiteral("الموكلون"), arabicNumber(summary.clientsCount)));
    rows.append(s.line(QStringLiteral("جلسات الشهر"), arabicNumber(summary.sessionsThisMonth)));
    if (includeFinance) {
        rows.append(s.line(QStringLiteral("إجمالي المصاريف"), moneyText(summary.totalExpenses)));
        rows.append(s.heading(QStringLiteral("الأتعاب")));
        rows.append(s.line(QStringLiteral("المتفق عليها"), moneyText(summary.agreedFees)));
        rows.append(s.line(QStringLiteral("المحصّل"), moneyText(summary.collectedFees)));
        rows.append(s.line(QStringLiteral("المتبقي"), moneyText(summary.remainingFees)));
    }
    rows.append(s.heading(QStringLiteral("الدعاوى حسب الحالة")));
    // Every status in kReportStatusOrder gets a line; a status no case has prints 0, because
    // casesWith reads an absent key as 0.
    for (const CaseStatus status : kReportStatusOrder)
        rows.append(s.line(label(status), arabicNumber(summary.casesWith(status))));
    rows.append(s.heading(QStringLiteral("المهام")));
    rows.append(s.line(QStringLiteral("مفتوحة"), arabicNumber(summary.openTasks)));
    rows.append(s.line(QStringLiteral("منجزة"), arabicNumber(summary.doneTasks)));
    return document;
}

QByteArray buildReportPdf(
    const ReportSummary& summary, const QByteArray& font, bool includeFinance, const QDateTime& now)
{
    return print::writePdf(reportDocument(summary, font, includeFinance, now));
}

} // namespace bervasto
