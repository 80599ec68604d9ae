#pragma once

// The two printed documents: the case file and the office report. Each is a pure row model (what
// is printed) and the PDF bytes drawn from it by the shared painter.

#include "bervasto/protocol/page_document.h"
#include "features/reports/domain/report_summary.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace bervasto {

struct LegalCase;
struct Session;
struct Expense;
struct Payment;
struct Document;

// What the case file prints, in the order given (the case screen's orders: sessions and expenses by
// date, latest first; documents by when they were added, latest first).
struct CaseFileContent {
    const LegalCase& legalCase;
    std::optional<QString> clientName; // absent without a live client
    const QList<Session>& sessions;
    const QList<Expense>& expenses;
    const QList<Payment>& payments;
    const QList<Document>& documents;
};

// The case file: title and date, the court line, the case's data, sessions, expenses with their
// total, fees and document names, flowing over as many A4 pages as it needs.
print::PageDocument caseFileDocument(const CaseFileContent& content, const QByteArray& font, const QDateTime& now);
// Throws print::PrintException when the font bytes are no font.
QByteArray buildCasePdf(const CaseFileContent& content, const QByteArray& font, const QDateTime& now);

// The office report on one A4 page, with or without the money lines.
print::PageDocument reportDocument(
    const ReportSummary& summary, const QByteArray& font, bool includeFinance, const QDateTime& now);
// Throws print::PrintException when the font bytes are no font.
QByteArray buildReportPdf(
    const ReportSummary& summary, const QByteArray& font, bool includeFinance, const QDateTime& now);

} // namespace bervasto
