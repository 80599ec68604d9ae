/*
 * Builds a synthetic, keyed SQLite file holding ten years of an office's records and caches it on
 * disk, one file per scale fraction and page layout. tenYearOffice picks the cache path and
 * returns it if the file exists. Otherwise it has writeTenYearOffice build a ".making" file and
 * renames that file into place. writeTenYearOffice sets up the schema, optionally strips
 * pointer-map pages, and then runs fill inside one transaction. fill inserts table by table
 * through an Inserter that reuses prepared statements, using spread and caseFor to scatter dates
 * and case links. copyOffice hands each caller a private copy, so the cached file stays untouched.
 */
#include "ten_year_office.h"

#include "bench_support.h"
#include "core/db/schema.h"
#include "core/db/sqlite.h"
#include "core/db/tables.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace bervasto::bench {

namespace {

const QString kDevice = QStringLiteral("bench");
// Start of the span that spread distributes dates over; every generated date falls between this
// moment and ten years later.
const QDateTime kFirstDay = QDateTime(QDate(2016, 1, 2), QTime(9, 0), Qt::UTC);
// Ten years of 365 days with no leap days, which is 315,360,000 seconds.
constexpr qint64 kTenYearsSecs = qint64(10) * 365 * 24 * 3600;
// The number of random document blobs that the documents table cycles through.
constexpr int kDistinctDocuments = 16;

// Rounds full × fraction to the nearest integer, but a nonzero count never drops below 1, so every
// table keeps rows at tiny fractions; for example, 40 × 0.01 gives lround(0.4) = 0, which is
// raised to 1. A zero count stays zero.
int scale(int full, double fraction)
{
    return full == 0 ? 0 : std::max(1, int(std::lround(full * fraction)));
}

// A moment in the ten years, spread by a multiplicative step so that ids and dates are in no
// common order.
QDateTime spread(int i, int count)
{
    // Maps i to slot (i × 7919) mod count. Because 7919 is prime, this is a one-to-one shuffle of
    // the slots whenever count is not a multiple of 7919. For count 10, i = 1 gives slot 9 and i =
    // 2 gives slot 8. The std::max guard avoids a division by zero when count is 0.
    const qint64 step = (qint64(i) * 7919) % std::max(count, 1);
    // Turns the slot into a fraction of the ten years: slot 9 of 10 lands nine tenths of the way
    // in. The multiplication stays far inside qint64 because the slot is always below count.
    return kFirstDay.addSecs(step * kTenYearsSecs / std::max(count, 1));
}

// Builds an update stamp such as 101005:0:bench for n = 100005. Callers give each table its own
// base offset so stamps of different tables stay apart while each table has fewer rows than the
// gap between bases.
QString stamp(qint64 n)
{
    return QStringLiteral("%1:0:bench").arg(1000 + n);
}

// Prepared INSERTs by column list, reused for every row of the same shape.
class Inserter {
public:
    // Keeps only a reference, so the connection must outlive the Inserter and every statement it
    // prepared.
    explicit Inserter(SqliteConnection& sqlite)
        : sqlite_(sqlite)
    {
    }

    // Inserts one row, preparing a statement the first time a given table and ordered column list
    // is seen.
    void insert(const char* table, const QList<std::pair<QString, SqlValue>>& columns)
    {
        // The cache key is the table name followed by the column names in order, so rows of one
        // table that omit different optional columns get separate statements.
        QString key = QString::fromLatin1(table);
        for (const auto& column : columns)
            key += u',' + column.first;
        auto found = statements_.find(key);
        if (found == statements_.end()) {
            QString names;
            QString marks;
            for (const auto& column : columns) {
                if (!names.isEmpty()) {
                    names += u',';
                    marks += u',';
                }
                // Column names are wrapped in double quotes, as is the table name in the statement
                // text, so identifiers are quoted rather than read as keywords.
                names += u'"' + column.first + u'"';
                marks += u'?';
            }
            found = statements_.emplace(key,
                std::make_shared<SqliteStatement>(sqlite_.prepare(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3);")
                                                                      .arg(QString::fromLatin1(table), names, marks))));
        }
        // Values are bound by position, 1 to n, in the same order the column names were listed.
        SqliteStatement& statement = **found;
        for (qsizetype i = 0; i < columns.size(); ++i)
            statement.bind(int(i) + 1, columns[i].second);
        // Stepping runs the insert; the reset right after it lets the same statement be bound
        // again for the next row.
        statement.step();
        statement.reset();
    }

private:
    SqliteConnection& sqlite_;
    // Prepared statements live as long as the Inserter, which is the whole of one fill call.
    QHash<QString, std::shared_ptr<SqliteStatement>> statements_;
};

// The case of row i of a table linked to cases: the first `inBigCase` rows go to case-0, the rest
// spread over the others.
QString caseFor(int i, int inBigCase, int cases)
{
    // The first inBigCase rows, or every row when there is at most one case, go to case-0. Later
    // rows land on 1 + (i × 104729) mod (cases − 1), which never reaches case-0 again. For
    // example, with inBigCase 3 and 5 cases, row 3 gives 1 + 314187 mod 4 = 4, so case-4.
    if (i < inBigCase || cases <= 1)
        return QStringLiteral("case-0");
    return QStringLiteral("case-%1").arg(1 + (qint64(i) * 104729) % (cases - 1));
}

// Reports to stderr the row count and the seconds elapsed since fill began.
void progress(const char* table, int rows, std::chrono::steady_clock::time_point start)
{
    std::fprintf(stderr, "ten-year office: %-20s %7d rows at %6.1f s\n", table, rows,
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

// Clients and cases are written first because the rows that follow carry their ids. Each table's
// rows take dates from spread over that table's own count.
void fill(SqliteConnection& sqlite, const OfficeCounts& n)
{
    const auto start = std::chrono::steady_clock::now();
    Inserter in(sqlite);
    for (int i = 0; i < n.clients; ++i)
        in.insert("clients", benchClient(i, kDevice).toColumns());
    progress("clients", n.clients, start);
    for (int i = 0; i < n.cases; ++i)
        in.insert("cases", benchCase(i, 10000 + i, n.cases, n.clients, kDevice).toColumns());
    progress("cases", n.cases, start);
    // The big case's share is capped at half the sessions so the remaining cases still receive
    // some.
    const int bigSessions = std::min(n.bigCaseSessions, n.sessions / 2);
    for (int i = 0; i < n.sessions; ++i) {
        const QDateTime date = spread(i, n.sessions);
        // Sessions in the first nine of the ten years count as past: every seventh one is a
        // judgment, the rest are adjourned with a next date 30 to 89 days later. Later sessions
        // have no decision and no next date.
        const bool past = date < kFirstDay.addSecs(kTenYearsSecs * 9 / 10);
        in.insert("sessions",
            SessionsCompanion::insert(
                { .id = QStringLiteral("session-%1").arg(i),
                    .updatedAt = stamp(100000 + i),
                    .deviceId = kDevice,
                    .caseId = caseFor(i, bigSessions, n.cases),
                    .date = date,
                    .decision
                    = past ? (i % 7 ? SessionDecision::adjourned : SessionDecision::judgment) : SessionDecision::none,
                    .purpose = QStringLiteral("للإعلان وتقديم المستندات"),
                    .notes
                    = i % 2 ? std::optional<QString>(QStringLiteral("حضر المحامي وقدم حافظة مستندات")) : std::nullopt,
                    .nextDate = past ? std::optional<QDateTime>(date.addDays(30 + i % 60)) : std::nullopt,
                    .reminderMinutesBefore = qint64(1440) })
                .toColumns());
    }
    progress("sessions", n.sessions, start);
    // Tasks use no big-case share, and a task is marked done when it falls due before the
    // nine-tenths mark.
    for (int i = 0; i < n.tasks; ++i) {
        const QDateTime due = spread(i, n.tasks);
        in.insert("tasks",
            TasksCompanion::insert({ .id = QStringLiteral("task-%1").arg(i),
                                       .updatedAt = stamp(300000 + i),
                                       .deviceId = kDevice,
                                       .title = QStringLiteral("تجهيز مذكرة دفاع للجلسة القادمة"),
                                       .priority = i % 3 == 0 ? TaskPriority::high : TaskPriority::normal,
                                       .done = due < kFirstDay.addSecs(kTenYearsSecs * 9 / 10),
                                       .description = QStringLiteral("مراجعة المستندات مع الموكل"),
                                       .dueAt = due,
                                       .caseId = caseFor(i, 0, n.cases),
                                       .clientId = QStringLiteral("client-%1").arg(i % n.clients) })
                .toColumns());
    }
    progress("tasks", n.tasks, start);
    for (int i = 0; i < n.expenses; ++i)
        in.insert("expenses",
            ExpensesCompanion::insert({ .id = QStringLiteral("expense-%1").arg(i),
                                          .updatedAt = stamp(400000 + i),
                                          .deviceId = kDevice,
                                          .caseId = caseFor(i, 0, n.cases),
                                          .amount = double(50 + i % 950),
                                          .category = ExpenseCategory(i % 6),
                                          .description = QStringLiteral("رسوم قيد الدعوى"),
                                          .date = spread(i, n.expenses) })
                .toColumns());
    progress("expenses", n.expenses, start);
    for (int i = 0; i < n.payments; ++i)
        in.insert("payments",
            PaymentsCompanion::insert({ .id = QStringLiteral("payment-%1").arg(i),
                                          .updatedAt = stamp(500000 + i),
                                          .deviceId = kDevice,
                                          .caseId = caseFor(i, 0, n.cases),
                                          .amount = double(1000 + (i % 20) * 250),
                                          .date = spread(i, n.payments),
                                          .note = QStringLiteral("دفعة من الأتعاب") })
                .toColumns());
    progress("payments", n.payments, start);
    // Powers of attorney cycle through clients in order, with every fourth one special and the
    // rest general.
    for (int i = 0; i < n.powersOfAttorney; ++i)
        in.insert("powers_of_attorney",
            PowersOfAttorneyCompanion::insert({ .id = QStringLiteral("poa-%1").arg(i),
                                                  .updatedAt = stamp(600000 + i),
                                                  .deviceId = kDevice,
                                                  .clientId = QStringLiteral("client-%1").arg(i % n.clients),
                                                  .number = QString::number(1000 + i),
                                                  .date = spread(i, n.powersOfAttorney),
                                                  .type = i % 4 ? PoaType::general : PoaType::special,
                                                  .notaryOffice = QStringLiteral("مكتب توثيق الجيزة") })
                .toColumns());
    progress("powers_of_attorney", n.powersOfAttorney, start);
    for (int i = 0; i < n.policeReports; ++i)
        in.insert("police_reports",
            PoliceReportsCompanion::insert({ .id = QStringLiteral("report-%1").arg(i),
                                               .updatedAt = stamp(700000 + i),
                                               .deviceId = kDevice,
                                               .name = QStringLiteral("محضر إثبات حالة"),
                                               .reportNumber = QString::number(5000 + i),
                                               .year = QString::number(2016 + i % 10),
                                               .type = ReportType(i % 4),
                                               .role = ReportRole(i % 4),
                                               .status = ReportStatus(i % 3),
                                               .reportDate = spread(i, n.policeReports) })
                .toColumns());
    progress("police_reports", n.policeReports, start);
    for (int i = 0; i < n.companyDocuments; ++i) {
        const QDateTime from = spread(i, n.companyDocuments);
        in.insert("company_documents",
            CompanyDocumentsCompanion::insert({ .id = QStringLiteral("company-doc-%1").arg(i),
                                                  .updatedAt = stamp(800000 + i),
                                                  .deviceId = kDevice,
                                                  // Every fifth client is a company.
                                                  .clientId = QStringLiteral("client-%1").arg((i * 5) % n.clients),
                                                  .kind = CompanyDocKind(i % 11),
                                                  .number = QString::number(70000 + i),
                                                  .issuingBody = QStringLiteral("مصلحة الضرائب"),
                                                  .date = from,
                                                  .validFrom = from,
                                                  .validTo = from.addYears(1) })
                .toColumns());
    }
    progress("company_documents", n.companyDocuments, start);
    // The phone number pads i to seven digits, so i = 42 gives 01220000042.
    for (int i = 0; i < n.processServers; ++i)
        in.insert("process_servers",
            ProcessServersCompanion::insert({ .id = QStringLiteral("server-%1").arg(i),
                                                .updatedAt = stamp(900000 + i),
                                                .deviceId = kDevice,
                                                .name = QStringLiteral("محضر محكمة %1").arg(i),
                                                .court = Court(i % 7),
                                                .area = QStringLiteral("الدقي"),
                                                .phone = QStringLiteral("0122%1").arg(i, 7, 10, QLatin1Char('0')),
                                                .fee = 150.0 })
                .toColumns());
    progress("process_servers", n.processServers, start);
    // A few distinct scans, reused: the bytes are written, not made, for each document.
    std::vector<QByteArray> scans;
    // Each blob is seeded with d + 1, so the same bytes come out on every run.
    for (int d = 0; d < kDistinctDocuments; ++d) {
        QByteArray bytes(n.documentBytes, Qt::Uninitialized);
        QRandomGenerator(quint32(d + 1))
            .fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / qsizetype(sizeof(quint32)));
        scans.push_back(bytes);
    }
    // The same half-of-the-rows cap as for sessions, applied to documents.
    const int bigDocuments = std::min(n.bigCaseDocuments, n.documents / 2);
    for (int i = 0; i < n.documents; ++i) {
        in.insert("documents",
            DocumentsCompanion::insert({ .id = QStringLiteral("document-%1").arg(i),
                                           .updatedAt = stamp(1000000 + i),
                                           .deviceId = kDevice,
                                           .caseId = caseFor(i, bigDocuments, n.cases),
                                           .fileName = QStringLiteral("مسح-%1.pdf").arg(i),
                                           .mimeType = QStringLiteral("application/pdf"),
                                           .sizeBytes = qint64(n.documentBytes),
                                           .bytes = scans[size_t(i % kDistinctDocuments)],
                                           .addedAt = spread(i, n.documents) })
                .toColumns());
        // Documents are the slow part, so progress is also reported every 2000 rows.
        if ((i + 1) % 2000 == 0)
            progress("documents", i + 1, start);
    }
    progress("documents", n.documents, start);
}

} // namespace

// A fraction of 1 or more returns the counts unchanged, so the office is never scaled up.
OfficeCounts OfficeCounts::scaled(double fraction) const
{
    if (fraction >= 1.0)
        return *this;
    OfficeCounts s = *this;
    s.clients = scale(clients, fraction);
    s.cases = scale(cases, fraction);
    s.sessions = scale(sessions, fraction);
    s.tasks = scale(tasks, fraction);
    s.expenses = scale(expenses, fraction);
    s.payments = scale(payments, fraction);
    s.powersOfAttorney = scale(powersOfAttorney, fraction);
    s.policeReports = scale(policeReports, fraction);
    s.companyDocuments = scale(companyDocuments, fraction);
    s.processServers = scale(processServers, fraction);
    s.documents = scale(documents, fraction);
    // The big-case shares are recomputed from the already scaled session and document counts,
    // keeping each at most half of them.
    s.bigCaseSessions = std::min(bigCaseSessions, s.sessions / 2);
    s.bigCaseDocuments = std::min(bigCaseDocuments, s.documents / 2);
    return s;
}

// The sum starts from a qint64, so adding the counts cannot overflow int.
qint64 OfficeCounts::rows() const
{
    return qint64(clients) + cases + sessions + tasks + expenses + payments + powersOfAttorney + policeReports
        + companyDocuments + processServers + documents;
}

// Falls back to the full office when the variable is unset, unparsable, zero or negative, or above
// 1.
double tenYearFraction()
{
    bool ok = false;
    const double f = qEnvironmentVariable("BERVASTO_TEN_YEAR_FRACTION").toDouble(&ok);
    return ok && f > 0 && f <= 1 ? f : 1.0;
}

// A nonempty BERVASTO_BENCH_CACHE overrides the folder under the home directory.
QString benchCacheFolder()
{
    QString set = qEnvironmentVariable("BERVASTO_BENCH_CACHE");
    if (!set.isEmpty())
        return set;
    return QDir::homePath() + QStringLiteral("/.cache/bervasto/bench");
}

// The key is applied before the schema is created, so every page is written under that key.
void writeTenYearOffice(const QString& path, const QByteArray& key, const OfficeCounts& counts, OfficeLayout layout)
{
    QFile::remove(path);
    SqliteConnection sqlite = SqliteConnection::open(path);
    sqlite.key(key);
    schema::setUp(sqlite);
    // auto_vacuum only takes effect on an existing database through VACUUM; this is what leaves
    // the legacy file without pointer-map pages.
    if (layout == OfficeLayout::legacy)
        // The tables are still empty: this rewrite is of a few pages.
        sqlite.execScript(QStringLiteral("PRAGMA auto_vacuum = NONE; VACUUM;"));
    // A file being made is renamed into place only when complete: no journal is needed.
    sqlite.execScript(QStringLiteral("PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; "
                                     "PRAGMA cache_size = -65536;"));
    // All rows go in one transaction rather than one per insert.
    sqlite.execScript(QStringLiteral("BEGIN;"));
    fill(sqlite, counts);
    sqlite.execScript(QStringLiteral("COMMIT;"));
    // Journaling returns to DELETE before closing, so later opens of the file use a rollback
    // journal again.
    sqlite.execScript(QStringLiteral("PRAGMA journal_mode = DELETE;"));
    sqlite.close();
}

TenYearOffice tenYearOffice(double fraction, OfficeLayout layout)
{
    TenYearOffice office;
    // The key is fixed so that a cached file can be reopened by a later run.
    office.key = QByteArrayLiteral("tenYear0ffice-k3y-Qm9Zx2Lp7Vw4Rt8Ns1Hd6Jc=");
    office.counts = OfficeCounts().scaled(fraction);
    office.bigCaseId = QStringLiteral("case-0");
    const QString folder = benchCacheFolder();
    QDir().mkpath(folder);
    // The path encodes the office version, the fraction with four significant digits, and the
    // layout, so each combination gets its own file; for example, 0.05 with the legacy layout ends
    // in -0.05-legacy.db.
    office.path = QStringLiteral("%1/ten-year-office-v%2-%3-%4.db")
                      .arg(folder)
                      .arg(kTenYearOfficeVersion)
                      .arg(fraction, 0, 'g', 4)
                      .arg(layout == OfficeLayout::legacy ? QStringLiteral("legacy") : QStringLiteral("pointer-map"));
    // An existing file is reused as it stands, without being rebuilt.
    if (QFileInfo::exists(office.path))
        return office;
    std::fprintf(stderr, "ten-year office: making %s\n", qPrintable(office.path));
    // Building under a separate name means the final path only ever holds a complete file. A
    // leftover .making file is removed when writeTenYearOffice starts again.
    const QString making = office.path + QStringLiteral(".making");
    writeTenYearOffice(making, office.key, office.counts, layout);
    // QFile::rename does not overwrite an existing file, so a file appearing at the final path
    // meanwhile makes this throw.
    if (!QFile::rename(making, office.path))
        throw std::runtime_error("could not put the ten-year office in place");
    return office;
}

// Gives a caller its own writable copy of the cached file at path.
void copyOffice(const TenYearOffice& office, const QString& path)
{
    // QFile::copy refuses to overwrite an existing file, so any earlier copy is removed first.
    QFile::remove(path);
    if (!QFile::copy(office.path, path))
        throw std::runtime_error("could not copy the ten-year office");
    // Owner read and write are set on the copy so it can be opened for writing whatever
    // permissions the cached file carries.
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}

} // namespace bervasto::bench
