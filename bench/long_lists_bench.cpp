// Screens with long lists inside them, in Qt Quick (offscreen, software renderer), over a private
// copy of the ten-year office (bench/ten_year_office.h) with two cases added: one of 5,000 sessions,
// all on one day, and one with no rows at all. Each opening runs from making the screen to its
// first frame with every list loaded, next to its floor from the same run, the same screen over
// nothing to list:
//   BM_OpenCaseDetail/<case>: the case detail screen of case-0 (400 sessions, 300 documents) and of
//     the case of 5,000 sessions, next to the empty case (`floor_ms`, `ratio`).
//   BM_OpenCalendarDay: the calendar on the day of 5,000 sessions, next to the calendar on a day
//     without any.
// The first opening reads the lists from the database (`first_open_ms`, `first_floor_ms`); the
// lists are kept, as the program keeps them, so the openings after it measure the screen alone
// (`open_ms`, the reported time, and `floor_ms`: medians; `cpu_ms` and `floor_cpu_ms` are the UI
// thread's CPU time for them, `cpu_ratio` their quotient). `rows_made` counts the session rows (or
// calendar tiles) the screen made; `load1` is the load average when the benchmark began. Goals: a
// case of 400 sessions and 300 documents within 100 ms, 5,000 sessions within 250 ms.
// BERVASTO_TEN_YEAR_FRACTION makes a smaller office for a quick look.
#include "app/shell/shell_module_setup.h"
#include "core/db/app_database.h"
#include "core/db/open_database.h"
#include "core/db/tables.h"
#include "core/di/container.h"
#include "core/navigation/app_router.h"
#include "core/providers/core_providers.h"
#include "core/ui/module_setup.h"
#include "screen_wait.h"
#include "support/quick_features.h"
#include "support/quick_setup.h"
#include "support/run.h"
#include "ten_year_office.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace bervasto {
namespace {

using Clock = std::chrono::steady_clock;
const QString kDevice = QStringLiteral("bench-device");
const QString kBigCase = QStringLiteral("case-5000-sessions");
const QString kEmptyCase = QStringLiteral("case-without-rows");
constexpr int kBigCaseSessions = 5000;
// After the office's ten years, so that nothing else falls on these days.
const QDate kBusyDay(2031, 3, 15);
const QDate kQuietDay(2031, 3, 16);

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// CPU time of the calling thread (the UI thread): a loaded machine moves it far less than the
// time on the clock.
double threadCpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readAll().split(' ').front().toDouble();
}

using bench::findNamed;
using bench::spinUntil;

// The objects named `name` under `root`, items or not (a view's rows are items of its content).
int countNamed(QObject* root, const QString& name)
{
    QSet<QObject*> seen;
    const std::function<void(QObject*)> visit = [&](QObject* object) {
        if (!object || seen.contains(object))
            return;
        seen.insert(object);
        for (QObject* child : object->children())
            visit(child);
        if (auto* item = qobject_cast<QQuickItem*>(object))
            for (QQuickItem* child : item->childItems())
                visit(child);
    };
    visit(root);
    return int(std::count_if(seen.begin(), seen.end(), [&](QObject* o) { return o->objectName() == name; }));
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// The office's copy with the two cases added, and the program's parts over it.
class World {
public:
    World()
        : office_(bench::tenYearOffice())
    {
        path_ = dir_.filePath(QStringLiteral("office.db"));
        std::fprintf(stderr, "long lists: copying the ten-year office\n");
        bench::copyOffice(office_, path_);
        database_ = openAppDatabaseAt(path_, QString::fromLatin1(office_.key));
        addCases();
        container_ = std::make_unique<di::ProviderContainer>();
        container_->overrideWithValue(appDatabaseProvider, database_);
        container_->overrideWithValue(deviceIdProvider, kDevice);
        engine_ = std::make_unique<QQmlEngine>();
        di::registerQmlTypes();
        setUpUiModule(*engine_);
        router_ = std::make_unique<AppRouter>(QStringLiteral("/"));
        setUpShellModule(*engine_, *router_);
        test::setUpQuickFeatures(*engine_, *container_);
        window_ = std::make_unique<QQuickWindow>();
        window_->resize(1280, 720);
        window_->show();
    }
    ~World()
    {
        closeScreen();
        window_.reset();
        engine_.reset();
        container_.reset();
        if (database_)
            test::await(database_->close(), 600000);
        database_.reset();
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    const bench::TenYearOffice& office() const { return office_; }

    QObject* open(const QString& file, const QVariantMap& properties)
    {
        closeScreen();
        QQmlComponent component(engine_.get(), QUrl(file));
        QObject* made = component.createWithInitialProperties(properties);
        if (!made)
            throw std::runtime_error(component.errorString().toStdString());
        screen_ = made;
        auto* item = qobject_cast<QQuickItem*>(made);
        item->setParentItem(window_->contentItem());
        item->setSize(window_->size());
        return made;
    }
    void closeScreen()
    {
        delete screen_;
        screen_ = nullptr;
    }
    QObject* screen() const { return screen_; }
    void drawFrame() { benchmark::DoNotOptimize(window_->grabWindow()); }

private:
    void addCases()
    {
        test::await(database_->transaction([](Transaction& tx) {
            const CasesTable cases;
            const SessionsTable sessions;
            for (const QString& id : { kBigCase, kEmptyCase })
                tx.into(cases).insertOnConflictUpdate(CasesCompanion::insert({ .id = id,
                    .updatedAt = QStringLiteral("2000000:0:bench"),
                    .deviceId = kDevice,
                    .caseNumber = QStringLiteral("5000"),
                    .year = QStringLiteral("2031"),
                    .court = Court::firstInstance,
                    .caseType = CaseType::civil,
                    .clientRole = ClientRole::plaintiff,
                    .status = CaseStatus::underReview }));
            const QDateTime start = kBusyDay.startOfDay().addSecs(qint64(8) * 3600);
            for (int i = 0; i < kBigCaseSessions; ++i)
                tx.into(sessions).insertOnConflictUpdate(
                    SessionsCompanion::insert({ .id = QStringLiteral("busy-session-%1").arg(i),
                        .updatedAt = QStringLiteral("%1:0:bench").arg(2000001 + i),
                        .deviceId = kDevice,
                        .caseId = kBigCase,
                        .date = start.addSecs(i),
                        .decision = i % 3 ? SessionDecision::adjourned : SessionDecision::none,
                        .purpose = QStringLiteral("للإعلان وتقديم المستندات"),
                        .reminderMinutesBefore = qint64(1440) }));
        }),
            600000);
    }

    QTemporaryDir dir_;
    bench::TenYearOffice office_;
    QString path_;
    std::shared_ptr<AppDatabase> database_;
    std::unique_ptr<di::ProviderContainer> container_;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<AppRouter> router_;
    std::unique_ptr<QQuickWindow> window_;
    QObject* screen_ = nullptr;
};

std::unique_ptr<World> current;

World& world()
{
    if (!current)
        current = std::make_unique<World>();
    return *current;
}

// A list model of the screen, settled with `count` rows.
bool listHas(QObject* screen, const QString& part, const char* list, int count)
{
    QObject* section = findNamed(screen, part);
    QObject* model = section ? section->property(list).value<QObject*>() : nullptr;
    return model && model->property("hasValue").toBool() && !model->property("loading").toBool()
        && model->property("count").toInt() == count;
}

struct Opening {
    double ms = 0;
    double cpuMs = 0;
    int rowsMade = 0;
};

using Open = std::function<Opening(World&, bool floor)>;

// The case detail screen of `caseId` (or of the empty case for the floor), to its first frame with
// its four lists loaded.
Opening openCase(World& w, const QString& caseId, int sessions, int documents)
{
    const auto t0 = Clock::now();
    const double cpu0 = threadCpuMs();
    QObject* screen = w.open(QStringLiteral("qrc:/Bervasto/Cases/CaseDetailScreen.qml"), { { "recordId", caseId } });
    spinUntil(
        [&] {
            return listHas(screen, QStringLiteral("caseSessionsSection"), "sessions", sessions)
                && listHas(screen, QStringLiteral("caseDocumentsSection"), "documents", documents)
                && listHas(screen, QStringLiteral("caseExpensesSection"), "expenses", 0)
                && listHas(screen, QStringLiteral("casePaymentsSection"), "payments", 0);
        },
        600);
    w.drawFrame();
    return { ms(Clock::now() - t0), threadCpuMs() - cpu0, countNamed(screen, QStringLiteral("sessionRow")) };
}

// The calendar on `day`, to its first frame with the day's `events` listed.
Opening openCalendar(World& w, QDate day, int events)
{
    const auto t0 = Clock::now();
    const double cpu0 = threadCpuMs();
    QObject* screen = w.open(QStringLiteral("qrc:/Bervasto/Calendar/CalendarScreen.qml"),
        { { "selectedDay", QVariant::fromValue(day.startOfDay().addSecs(qint64(12) * 3600)) } });
    QObject* events_ = screen->property("dayEvents").value<QObject*>();
    spinUntil(
        [&] {
            return events_->property("hasValue").toBool() && !events_->property("loading").toBool()
                && events_->property("count").toInt() == events;
        },
        600);
    w.drawFrame();
    return { ms(Clock::now() - t0), threadCpuMs() - cpu0, countNamed(screen, QStringLiteral("calendarSession")) };
}

// Rounds of the screen and its floor taking turns; the first round reads from the database.
void run(benchmark::State& state, const Open& open, double goalMs)
{
    try {
        const double load = loadAverage();
        World& w = world();
        std::vector<double> ours;
        std::vector<double> floors;
        std::vector<double> cpu;
        std::vector<double> floorCpu;
        Opening first;
        Opening firstFloor;
        int rowsMade = 0;
        bool firstRound = true;
        for ([[maybe_unused]] auto _ : state) {
            const Opening opened = open(w, false);
            w.closeScreen();
            const Opening floor = open(w, true);
            w.closeScreen();
            state.SetIterationTime(opened.ms / 1000);
            rowsMade = std::max(rowsMade, opened.rowsMade);
            if (firstRound) {
                first = opened;
                firstFloor = floor;
                firstRound = false;
                continue;
            }
            ours.push_back(opened.ms);
            floors.push_back(floor.ms);
            cpu.push_back(opened.cpuMs);
            floorCpu.push_back(floor.cpuMs);
        }
        const double our = median(ours);
        const double floor = median(floors);
        state.counters["open_ms"] = our;
        state.counters["floor_ms"] = floor;
        state.counters["ratio"] = floor > 0 ? our / floor : 0;
        state.counters["cpu_ms"] = median(cpu);
        state.counters["floor_cpu_ms"] = median(floorCpu);
        state.counters["cpu_ratio"] = median(floorCpu) > 0 ? median(cpu) / median(floorCpu) : 0;
        state.counters["first_open_ms"] = first.ms;
        state.counters["first_floor_ms"] = firstFloor.ms;
        state.counters["rows_made"] = rowsMade;
        state.counters["goal_ms"] = goalMs;
        state.counters["load1"] = load;
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

void BM_OpenCaseDetail(benchmark::State& state, bool big)
{
    run(
        state,
        [big](World& w, bool floor) {
            if (floor)
                return openCase(w, kEmptyCase, 0, 0);
            if (big)
                return openCase(w, kBigCase, kBigCaseSessions, 0);
            const bench::OfficeCounts& n = w.office().counts;
            return openCase(w, w.office().bigCaseId, n.bigCaseSessions, n.bigCaseDocuments);
        },
        big ? 250 : 100);
}

void BM_OpenCalendarDay(benchmark::State& state)
{
    run(
        state,
        [](World& w, bool floor) {
            return floor ? openCalendar(w, kQuietDay, 0) : openCalendar(w, kBusyDay, kBigCaseSessions);
        },
        250);
}

void registerAll()
{
    const auto add = [](const char* name, auto&& function, auto... args) {
        benchmark::RegisterBenchmark(name, function, args...)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(11);
    };
    add("BM_OpenCaseDetail/case-0", BM_OpenCaseDetail, false);
    add("BM_OpenCaseDetail/5000-sessions", BM_OpenCaseDetail, true);
    add("BM_OpenCalendarDay/5000-sessions", BM_OpenCalendarDay);
}

} // namespace
} // namespace bervasto

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bervasto::test::setUpQuickTestApplication();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bervasto::registerAll();
    benchmark::RunSpecifiedBenchmarks();
    bervasto::current.reset();
    benchmark::Shutdown();
    return 0;
}
