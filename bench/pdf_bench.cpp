// The printed documents, built on the UI thread each time the print dialog asks for them: the case
// file with 60, 600 and 5,000 sessions (about two, twenty and 170 pages) beside the same case with
// none (its floor: the font, the header and the one page), and the one-page office report, from
// the rows to the finished PDF bytes with the font embedded. Goals: a case file of 60 sessions
// under 50 ms, the office report under 20 ms.
#include "features/cases/domain/legal_case.h"
#include "features/documents/domain/document.h"
#include "features/expenses/domain/expense.h"
#include "features/payments/domain/payment.h"
#include "features/reports/application/office_pdfs.h"
#include "features/sessions/domain/session.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>

namespace {

using namespace bervasto;

QByteArray font()
{
    QFile file(QStringLiteral(BERVASTO_ASSETS_DIR "/fonts/Cairo.ttf"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void caseFile(benchmark::State& state)
{
    const QByteArray bytes = font();
    const LegalCase legalCase = LegalCase::create().copyWith({ .caseNumber = QStringLiteral("318"),
        .year = QStringLiteral("2025"),
        .subject = QStringLiteral("نفقة زوجية"),
        .feeAmount = 5000.0 });
    QList<Session> sessions;
    for (int i = 0; i < state.range(0); ++i)
        sessions.append(Session::create(legalCase.id, QDateTime(QDate(2025, 11, 9).addDays(-i), QTime(10, 0))));
    const QDateTime now = QDateTime::currentDateTime();
    qsizetype size = 0;
    for ([[maybe_unused]] auto _ : state)
        size = buildCasePdf({ legalCase, QStringLiteral("سعاد"), sessions, {}, {}, {} }, bytes, now).size();
    state.counters["pdf_kib"] = double(size) / 1024;
    state.counters["sessions"] = double(state.range(0));
}
BENCHMARK(caseFile)->Arg(0)->Arg(60)->Arg(600)->Arg(5000)->Unit(benchmark::kMillisecond);

void officeReport(benchmark::State& state)
{
    const QByteArray bytes = font();
    ReportSummary summary;
    summary.casesCount = 1200;
    summary.casesByStatus = { { CaseStatus::underReview, 1200 } };
    const QDateTime now = QDateTime::currentDateTime();
    for ([[maybe_unused]] auto _ : state)
        benchmark::DoNotOptimize(buildReportPdf(summary, bytes, true, now));
}
BENCHMARK(officeReport)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The PDFs need fonts, not a screen: runs the same with no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
