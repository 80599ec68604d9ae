#pragma once

#include "core/db/row_list.h"
#include "features/reports/domain/report_summary.h"

#include <QList>

namespace bervasto {

struct LegalCase;
struct Client;
struct Session;
struct Task;
struct Expense;
struct Payment;

// The figures of the live lists at `now` (local time). Sums start at 0 and add in list order;
// sessions count when their date falls in the calendar month of `now`.
ReportSummary summarizeReport(const RowList<LegalCase>& cases, const RowList<Client>& clients,
    const QList<Session>& sessions, const QList<Task>& tasks, const QList<Expense>& expenses,
    const QList<Payment>& payments, const QDateTime& now);

} // namespace bervasto
