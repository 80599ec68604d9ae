#pragma once

// The ten-year office every long-running benchmark shares: its records (clients, cases, sessions,
// tasks, money, papers and scanned documents) in one encrypted file, made once and kept in a cache
// folder keyed by the generator's version, the size and the layout, so later runs reuse it.

#include <QByteArray>
#include <QString>

namespace bervasto::bench {

// Rows per table at the full size; `scaled(f)` gives a smaller office of the same shape.
struct OfficeCounts {
    int clients = 5000;
    int cases = 20000;
    int sessions = 150000;
    int tasks = 30000;
    int expenses = 40000;
    int payments = 20000;
    int powersOfAttorney = 2000;
    int policeReports = 1000;
    int companyDocuments = 500;
    int processServers = 200;
    int documents = 15000;
    qsizetype documentBytes = qsizetype(250) * 1024;
    // One case ("case-0") holds this many of the sessions and of the documents.
    int bigCaseSessions = 400;
    int bigCaseDocuments = 300;

    OfficeCounts scaled(double fraction) const;
    qint64 rows() const;
};

enum class OfficeLayout {
    // As the program makes a file today: pointer-map pages (auto_vacuum incremental).
    pointerMap,
    // As a file made before them: no auto_vacuum, for the one-time conversion.
    legacy,
};

struct TenYearOffice {
    QString path;
    QByteArray key;
    OfficeCounts counts;
    QString bigCaseId;
};

// The generator's version: a change to what it writes must change it, so stale files are remade.
inline constexpr int kTenYearOfficeVersion = 1;

// The fraction from BERVASTO_TEN_YEAR_FRACTION (1 when unset): a quick, smaller office for trials.
double tenYearFraction();

// The cache folder: BERVASTO_BENCH_CACHE, else ~/.cache/bervasto/bench.
QString benchCacheFolder();

// The office at this fraction of the full size, made in the cache unless it is there already (a
// file is written under a temporary name and renamed when complete). The file is for reading:
// a benchmark that writes copies it first (copyOffice).
TenYearOffice tenYearOffice(double fraction = tenYearFraction(), OfficeLayout layout = OfficeLayout::pointerMap);

// Writes the office into `path` (no cache), in one transaction; `progress` lines go to stderr.
void writeTenYearOffice(const QString& path, const QByteArray& key, const OfficeCounts& counts, OfficeLayout layout);

// A private copy of the office's file at `path` (the database file alone: it is left closed).
void copyOffice(const TenYearOffice& office, const QString& path);

} // namespace bervasto::bench
