// Time from process start to the first frame of the shell, with an empty database and with 10,000
// cases, next to a minimal Qt Quick program that only shows one window and a minimal Qt Quick
// Controls (Material) program; in one run, as ratios, with the GL renderer and again with Qt Quick's
// software renderer. Goal: at most 1.15 times the minimal Controls (Material) program, with both. Run it through
// bench/startup_bench.sh (a virtual display and a private keyring); directly it needs a display and a Secret Service
// whose keyring it may write "db_key" into.
//   startup_bench BUNDLE_DIR STARTUP_PROBE STARTUP_MINIMAL [ROUNDS]
#include "bench_support.h"
#include "bervasto/channels/channel_hub.h"
#include "core/db/app_database.h"
#include "core/db/database_key.h"
#include "core/db/open_database.h"
#include "core/platform/secure_key_store.h"
#include "secure_storage/secure_storage_plugin.h"
#include "support/run.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <vector>

namespace bervasto {
namespace {

constexpr int kCases = 10000;

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The key the program reads at start-up, through the real secure-storage plug-in; also the median
// time of reading it back, as the program's start-up reads it.
QString storeDatabaseKey(double& readMs)
{
    channels::ChannelHub hub;
    plugins::SecureStoragePlugin plugin(hub.platform(), nullptr);
    SecureKeyStore store(hub.module());
    QString key = newDatabaseKey();
    test::await(store.write(kDatabaseKeyName, key));
    std::vector<double> reads;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (test::await(store.read(kDatabaseKeyName)) != key)
            throw std::runtime_error("the keyring did not give the key back");
        reads.push_back(msSince(start));
    }
    std::sort(reads.begin(), reads.end());
    readMs = reads[reads.size() / 2];
    return key;
}

// The median time of opening a database file and reading one row from it.
double openAndReadMs(const QString& home, const QString& key)
{
    std::vector<double> opens;
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const auto database = openAppDatabaseAt(home + QStringLiteral("/Documents/bervasto.db"), key);
        const CasesTable& cases = database->cases();
        test::await(database->select(cases).where(cases.id.equals(QStringLiteral("case-1"))).getSingleOrNull());
        opens.push_back(msSince(start));
    }
    std::sort(opens.begin(), opens.end());
    return opens[opens.size() / 2];
}

// A home whose Documents folder holds the program's database, with that many cases.
QString makeHome(const QString& root, const QString& name, const QString& key, int cases)
{
    QString home = root + QLatin1Char('/') + name;
    QDir().mkpath(home + QStringLiteral("/Documents"));
    const auto database = openAppDatabaseAt(home + QStringLiteral("/Documents/bervasto.db"), key);
    if (cases > 0) {
        test::await(database->transaction([cases](Transaction& tx) {
            const CasesTable table;
            for (int i = 0; i < cases; ++i)
                tx.into(table).insertOnConflictUpdate(bench::benchCase(i, 1000 + i, kCases, 500));
        }));
    }
    return home;
}

struct Times {
    double shell = -1; // ms to the frame that shows the shell (the minimal program's first frame)
    double first = -1; // ms to the window's first frame of all, when reported
    double root = -1; // ms to the moment the root QML was made, when reported
    double cpu = -1; // CPU time of the whole process to that frame, ms
    double uiCpu = -1; // CPU time of its UI thread to that frame, ms
};

// Milliseconds from just before the process is started to the frames it reports; shell < 0 on
// failure.
Times timeToFrame(const QString& program, const QStringList& arguments, const QString& home, bool software)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    if (software)
        environment.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    else
        environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    const auto start = std::chrono::steady_clock::now();
    process.start(program, arguments);
    if (!process.waitForFinished(90000)) {
        process.kill();
        process.waitForFinished();
        std::fprintf(stderr, "startup_bench: %s did not end\n", qPrintable(program));
        return {};
    }
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const QStringList words = out.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const int at = int(words.indexOf(QStringLiteral("shell_frame_ns")));
    if (process.exitCode() != 0 || at < 0 || at + 1 >= words.size()) {
        std::fprintf(stderr, "startup_bench: %s ended with %d: %s\n", qPrintable(program), process.exitCode(),
            process.readAllStandardError().constData());
        return {};
    }
    const long long begun = std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    // The number after a word of the output, in ms; -1 when it is not there.
    const auto ms = [&](const QString& word, long long from) {
        const qsizetype i = words.indexOf(word);
        return i >= 0 && i + 1 < words.size() ? double(words.at(i + 1).trimmed().toLongLong() - from) / 1e6 : -1.0;
    };
    const auto msAfter = [&](const QString& word) { return ms(word, begun); };
    return { msAfter(QStringLiteral("shell_frame_ns")), msAfter(QStringLiteral("first_frame_ns")),
        msAfter(QStringLiteral("root_ready_ns")), ms(QStringLiteral("cpu_ns"), 0), ms(QStringLiteral("ui_cpu_ns"), 0) };
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

int run(const QStringList& args)
{
    const QString& bundle = args.at(1);
    const QString& probe = args.at(2);
    const QString& minimal = args.at(3);
    const int rounds = args.size() > 4 ? args.at(4).toInt() : 10;

    QTemporaryDir root;
    // BERVASTO_STARTUP_HOMES keeps the two homes in that folder, for runs of the program under a
    // profiler in the same keyring session.
    const QString kept = qEnvironmentVariable("BERVASTO_STARTUP_HOMES");
    const QString homes = kept.isEmpty() ? root.path() : kept;
    double keyReadMs = 0;
    const QString key = storeDatabaseKey(keyReadMs);
    const QString emptyHome = makeHome(homes, QStringLiteral("empty"), key, 0);
    const QString casesHome = makeHome(homes, QStringLiteral("cases"), key, kCases);
    if (rounds <= 0)
        return 0;

    struct Subject {
        const char* name;
        QString program;
        QStringList arguments;
        QString home;
        std::vector<double> ms;
        std::vector<double> first;
        std::vector<double> root;
        std::vector<double> cpu;
        std::vector<double> uiCpu;
    };
    for (const bool software : { false, true }) {
        std::vector<Subject> subjects {
            { "minimal_qt_quick", minimal, {}, emptyHome, {}, {}, {}, {}, {} },
            { "minimal_material", minimal, { QStringLiteral("controls") }, emptyHome, {}, {}, {}, {}, {} },
            // The Controls program showing the shell's first texts and icons in the program's fonts.
            { "minimal_texts", minimal,
                { QStringLiteral("texts"), bundle + QStringLiteral("/data/app_assets/assets/fonts") }, emptyHome, {},
                {}, {}, {}, {} },
            { "shell_empty_db", probe, { bundle }, emptyHome, {}, {}, {}, {}, {} },
            { "shell_10000_cases", probe, { bundle }, casesHome, {}, {}, {}, {}, {} },
        };
        // The first round warms the caches (and stores the device id); it is not counted.
        for (int round = 0; round <= rounds; ++round) {
            for (Subject& subject : subjects) {
                const Times times = timeToFrame(subject.program, subject.arguments, subject.home, software);
                if (times.shell < 0)
                    return 1;
                if (round > 0) {
                    subject.ms.push_back(times.shell);
                    subject.first.push_back(times.first < 0 ? times.shell : times.first);
                    subject.root.push_back(times.root < 0 ? times.shell : times.root);
                    subject.cpu.push_back(times.cpu);
                    subject.uiCpu.push_back(times.uiCpu);
                }
            }
        }

        const double base = median(subjects[0].ms);
        const double material = median(subjects[1].ms);
        const double materialCpu = median(subjects[1].cpu);
        // any_frame: the window's first frame of all; root_qml: the root QML made; both medians,
        // from process start. cpu / ui_cpu: the CPU time of the process / of its UI thread to the
        // shell's frame, medians; cpu_mat: cpu next to the Controls (Material) program's, which a
        // loaded machine moves far less than the times on the clock.
        std::printf("%s renderer\n", software ? "software" : "GL (default)");
        std::printf("%-20s %10s %10s %10s %8s %10s %13s %12s %8s %8s %8s\n", "start to shell frame", "median_ms",
            "min_ms", "max_ms", "ratio", "ratio_mat", "any_frame_ms", "root_qml_ms", "cpu_ms", "ui_cpu", "cpu_mat");
        for (const Subject& subject : subjects) {
            const double m = median(subject.ms);
            const double cpu = median(subject.cpu);
            std::printf("%-20s %10.1f %10.1f %10.1f %8.2f %10.2f %13.1f %12.1f %8.1f %8.1f %8.2f\n", subject.name, m,
                *std::min_element(subject.ms.begin(), subject.ms.end()),
                *std::max_element(subject.ms.begin(), subject.ms.end()), base > 0 ? m / base : 0,
                material > 0 ? m / material : 0, median(subject.first), median(subject.root), cpu,
                median(subject.uiCpu), materialCpu > 0 ? cpu / materialCpu : 0);
        }
        const double texts = median(subjects[2].ms);
        std::printf("ratio_texts (the shell next to the same texts as static items): empty %.2f, 10,000 cases %.2f\n",
            texts > 0 ? median(subjects[3].ms) / texts : 0, texts > 0 ? median(subjects[4].ms) / texts : 0);
    }
    std::printf("parts, in this process (medians): db_key read %.1f ms; database opened and one row read: empty "
                "%.1f ms, 10,000 cases %.1f ms\n",
        keyReadMs, openAndReadMs(emptyHome, key), openAndReadMs(casesHome, key));
    std::printf("rounds=%d goal: ratio_mat <= 1.15 (median of the shell / median of the minimal Qt Quick Controls "
                "(Material) program), with either renderer\n",
        rounds);
    return 0;
}

} // namespace
} // namespace bervasto

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: startup_bench BUNDLE_DIR STARTUP_PROBE STARTUP_MINIMAL [ROUNDS]\n");
        return 2;
    }
    try {
        return bervasto::run(args);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "startup_bench: %s\n", e.what());
        return 1;
    }
}
