// The cases list, the clients list and the case picker in Qt Quick (offscreen, software renderer)
// over a real encrypted database of N cases and N clients, N = 10,000 and 100,000
// (BERVASTO_BENCH_SIZES="10000,100000" chooses others). Each search benchmark types into the
// screen's own field: "keystroke" alternates a text and a longer one, "clear" empties a text. Times
// run from the text's change until the screen's list shows the new matches ("apply_ms") and until
// a frame of the window is drawn after that ("frame_ms", the reported time). Opening a list runs
// from making the screen to its first frame with every row in its view. The database is filled,
// and the rows each text shows counted, by a child process, so "peak_mb" (the process's peak
// resident memory, "rss_mb" the resident memory at the end) holds only what the program's own
// parts took since the records of that size were opened. Goals: a keystroke or a clear under 16 ms
// at 10,000 and under 100 ms at 100,000; with 100,000 cases and clients and the cases list open, a
// peak under 250 MB.
#include "app/shell/shell_module_setup.h"
#include "bench_support.h"
#include "core/db/app_database.h"
#include "core/db/open_database.h"
#include "core/di/container.h"
#include "core/di/qml/provider_handle.h"
#include "core/navigation/app_router.h"
#include "core/providers/core_providers.h"
#include "core/ui/module_setup.h"
#include "features/cases/data/cases_repository.h"
#include "features/cases/domain/legal_case.h"
#include "features/cases/presentation/case_list.h"
#include "features/clients/application/clients_search.h"
#include "features/clients/data/clients_repository.h"
#include "features/clients/domain/client.h"
#include "screen_wait.h"
#include "support/quick_features.h"
#include "support/quick_setup.h"
#include "support/run.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace bervasto {
namespace {

using Clock = std::chrono::steady_clock;
const QString kDevice = QStringLiteral("bench-device");
const QString kKey = QStringLiteral("wT0x3m9Qk0b1cZ7yR2pXv8sD4nH6jL5aE1fG3iK9uM0=");
constexpr auto kFillOption = "--fill";

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Resident memory from /proc/self/status ("VmHWM" the peak, "VmRSS" now), in MB.
double memoryMb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith(field))
            continue;
        const QList<QByteArray> parts = line.simplified().split(' ');
        return parts.size() >= 2 ? parts[1].toDouble() / 1024 : 0;
    }
    return 0;
}

// Starts the peak over from the current resident memory.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

using bench::findNamed;
using bench::spinUntil;

// What one screen is: its file (in qrc), its list view and search field, the texts typed into
// it, and the rows it shows for a text.
struct Screen {
    QString file;
    QString listView;
    QString field;
    QStringList texts;
    std::function<qsizetype(const QList<LegalCase>&, const QList<Client>&, const QString&)> expected;
};

const QString kName = QStringLiteral("محمد");

const Screen kCasesList { QStringLiteral("qrc:/Bervasto/Cases/CasesListScreen.qml"), QStringLiteral("casesListView"),
    QStringLiteral("casesSearchField"), { QStringLiteral("12"), QStringLiteral("123") },
    [](const QList<LegalCase>& cases, const QList<Client>&, const QString& text) {
        return visibleCases(cases, {}, text).size();
    } };
const Screen kClientsList { QStringLiteral("qrc:/Bervasto/Clients/ClientsListScreen.qml"),
    QStringLiteral("clientsListView"), QStringLiteral("clientsSearchField"), { kName, kName + QStringLiteral(" سارة") },
    [](const QList<LegalCase>&, const QList<Client>& clients, const QString& text) {
        return searchClients(clients, text).size();
    } };
const Screen kPicker { QStringLiteral("qrc:/Bervasto/Cases/CasePicker.qml"), QStringLiteral("pickerList"),
    QStringLiteral("pickerSearchField"), { QStringLiteral("١٢"), QStringLiteral("١٢٣") },
    [](const QList<LegalCase>& cases, const QList<Client>& clients, const QString& text) {
        QHash<QString, QString> names;
        for (const Client& c : clients)
            names.insert(c.id, c.name);
        return pickerMatches(cases, names, text).size();
    } };
const std::array<const Screen*, 3> kScreens { &kCasesList, &kClientsList, &kPicker };

QString expectationKey(const Screen& screen, const QString& text)
{
    return screen.file + u'\t' + text;
}

// The child's work: N cases and N clients into the file, then, per screen and text, the rows it
// shows, one "file<TAB>text<TAB>count" line each on standard output.
int fill(const QString& path, int size)
{
    const auto database = openAppDatabaseAt(path, kKey);
    test::await(database->transaction([size](Transaction& tx) {
        const ClientsTable clients;
        const CasesTable cases;
        for (int i = 0; i < size; ++i) {
            tx.into(clients).insertOnConflictUpdate(bench::benchClient(i, kDevice));
            tx.into(cases).insertOnConflictUpdate(bench::benchCase(i, 1000 + i, size, size, kDevice));
        }
    }),
        600000);
    // In the lists' own order, so the expectations count what the screens show.
    QList<LegalCase> cases;
    for (const CaseRow& row : test::await(database->select(database->cases()).get(), 600000))
        cases.append(CasesRepository::toEntity(row));
    QList<Client> clients;
    for (const ClientRow& row : test::await(database->select(database->clients()).get(), 600000))
        clients.append(ClientsRepository::toEntity(row));
    test::await(database->close());
    QTextStream out(stdout);
    for (const Screen* screen : kScreens)
        for (const QString& text : screen->texts + QStringList { QString() })
            out << expectationKey(*screen, text) << u'\t' << screen->expected(cases, clients, text) << u'\n';
    return 0;
}

// N cases and N clients in a database file, filled by a child process; then the program's parts
// over it, opened afresh as at start-up.
class World {
public:
    explicit World(int size)
        : size_(size)
    {
        const QString path = dir_.filePath(QStringLiteral("bervasto.db"));
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(
            QCoreApplication::applicationFilePath(), { QString::fromLatin1(kFillOption), path, QString::number(size) });
        if (!child.waitForFinished(1200000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            throw std::runtime_error("filling the database failed");
        for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.split('\t');
            if (parts.size() == 3)
                expected_.insert(
                    QString::fromUtf8(parts[0]) + u'\t' + QString::fromUtf8(parts[1]), parts[2].toLongLong());
        }
        resetPeakMemory();
        startMb_ = memoryMb("VmRSS:");
        database_ = openAppDatabaseAt(path, kKey);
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
        database_.reset();
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    int size() const { return size_; }
    // The resident memory the process started this size from (what the runs before left).
    double startMb() const { return startMb_; }

    // The rows the screen shows for the text.
    qsizetype expected(const Screen& screen, const QString& text) const
    {
        return expected_.value(expectationKey(screen, text), -1);
    }

    // Makes a screen (or opens the sheet) in the window.
    void openScreen(const Screen& screen)
    {
        closeScreen();
        QQmlComponent component(engine_.get(), QUrl(screen.file));
        QObject* made = component.create();
        if (!made)
            throw std::runtime_error(component.errorString().toStdString());
        screen_ = made;
        if (auto* item = qobject_cast<QQuickItem*>(made)) {
            item->setParentItem(window_->contentItem());
            item->setSize(window_->size());
        } else {
            made->setProperty("parent", QVariant::fromValue(window_->contentItem()));
            QMetaObject::invokeMethod(made, "open");
        }
    }
    void closeScreen()
    {
        view_ = nullptr;
        delete screen_;
        screen_ = nullptr;
    }
    QObject* screen() const { return screen_; }
    QObject* part(const QString& name) const { return findNamed(screen_, name); }
    // The rows the screen's list view holds; -1 while it has none. The view is looked up once, so
    // the waits measure the screen rather than the search for it.
    int rows(const Screen& screen)
    {
        if (!view_)
            view_ = part(screen.listView);
        return view_ ? view_->property("count").toInt() : -1;
    }

    void drawFrame() { benchmark::DoNotOptimize(window_->grabWindow()); }

    // Per row the list view holds: its items and its objects (items, animations, handlers, ...).
    std::pair<double, double> rowWeight(const Screen& screen)
    {
        rows(screen);
        auto* view = qobject_cast<QQuickItem*>(view_.data());
        auto* content = view ? view->property("contentItem").value<QQuickItem*>() : nullptr;
        if (!content)
            return { 0, 0 };
        const std::function<int(const QQuickItem*)> items = [&](const QQuickItem* item) {
            int n = 1;
            for (const QQuickItem* child : item->childItems())
                n += items(child);
            return n;
        };
        QSet<const QObject*> seen;
        const std::function<void(const QObject*)> objects = [&](const QObject* object) {
            if (seen.contains(object))
                return;
            seen.insert(object);
            for (const QObject* child : object->children())
                objects(child);
            if (auto* item = qobject_cast<const QQuickItem*>(object))
                for (const QQuickItem* child : item->childItems())
                    objects(child);
        };
        int rowsHeld = 0;
        int itemCount = 0;
        int objectCount = 0;
        for (const QQuickItem* row : content->childItems()) {
            if (!row->isVisible())
                continue;
            ++rowsHeld;
            itemCount += items(row);
            seen.clear();
            objects(row);
            objectCount += int(seen.size());
        }
        return rowsHeld > 0 ? std::pair { double(itemCount) / rowsHeld, double(objectCount) / rowsHeld }
                            : std::pair { 0.0, 0.0 };
    }

private:
    int size_;
    double startMb_ = 0;
    QTemporaryDir dir_;
    std::shared_ptr<AppDatabase> database_;
    std::unique_ptr<di::ProviderContainer> container_;
    std::unique_ptr<QQmlEngine> engine_;
    std::unique_ptr<AppRouter> router_;
    std::unique_ptr<QQuickWindow> window_;
    QObject* screen_ = nullptr;
    QPointer<QObject> view_;
    QHash<QString, qsizetype> expected_;
};

std::unique_ptr<World> current;

World& world(int size)
{
    if (!current || current->size() != size) {
        current.reset();
        current = std::make_unique<World>(size);
    }
    return *current;
}

void reportMemory(benchmark::State& state)
{
    if (current)
        state.counters["start_mb"] = benchmark::Counter(current->startMb());
    state.counters["peak_mb"] = benchmark::Counter(memoryMb("VmHWM:"));
    state.counters["rss_mb"] = benchmark::Counter(memoryMb("VmRSS:"));
}

// The screen open with every row, made anew unless it is already the one open.
void ensureOpen(World& w, const Screen& screen)
{
    static const Screen* open = nullptr;
    if (open != &screen || !w.screen()) {
        w.openScreen(screen);
        open = &screen;
    }
    const qsizetype all = w.expected(screen, QString());
    spinUntil([&] { return w.rows(screen) == all; });
}

void BM_Open(benchmark::State& state, const Screen* screen, int size)
{
    try {
        World& w = world(size);
        double first = -1;
        double total = 0;
        for ([[maybe_unused]] auto _ : state) {
            const auto t0 = Clock::now();
            w.openScreen(*screen);
            spinUntil([&] { return w.rows(*screen) == w.expected(*screen, QString()); });
            w.drawFrame();
            const double took = ms(Clock::now() - t0);
            if (first < 0)
                first = took;
            total += took;
            state.SetIterationTime(took / 1000);
        }
        state.counters["open_ms"] = benchmark::Counter(total / double(state.iterations()));
        state.counters["first_open_ms"] = benchmark::Counter(first);
        reportMemory(state);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

// Sets the field's text and waits for the list to show `expected` rows, then for a frame.
std::pair<double, double> typeAndWait(World& w, const Screen& screen, const QString& text, qsizetype expected)
{
    QObject* field = w.part(screen.field);
    if (!field)
        throw std::runtime_error("no search field");
    const auto t0 = Clock::now();
    field->setProperty("text", text);
    spinUntil([&] { return w.rows(screen) == expected; });
    const auto t1 = Clock::now();
    w.drawFrame();
    const auto t2 = Clock::now();
    return { ms(t1 - t0), ms(t2 - t0) };
}

// from -> to is the measured change; with `alternate`, to -> from is measured too, else it is
// only set up.
void BM_Search(
    benchmark::State& state, const Screen* screen, int size, const QString& from, const QString& to, bool alternate)
{
    try {
        World& w = world(size);
        ensureOpen(w, *screen);
        const std::array<QString, 2> texts { from, to };
        const std::array<qsizetype, 2> expected { w.expected(*screen, from), w.expected(*screen, to) };
        if (expected[0] == expected[1]) {
            state.SkipWithError("the two texts show as many rows");
            return;
        }
        typeAndWait(w, *screen, texts[0], expected[0]);
        double apply = 0;
        double frame = 0;
        int k = 1;
        for ([[maybe_unused]] auto _ : state) {
            const auto [a, f] = typeAndWait(w, *screen, texts[size_t(k)], expected[size_t(k)]);
            apply += a;
            frame += f;
            state.SetIterationTime(f / 1000);
            if (alternate) {
                k = 1 - k;
            } else {
                state.PauseTiming();
                typeAndWait(w, *screen, texts[0], expected[0]);
                state.ResumeTiming();
            }
        }
        const double n = double(state.iterations());
        state.counters["apply_ms"] = benchmark::Counter(apply / n);
        state.counters["frame_ms"] = benchmark::Counter(frame / n);
        state.counters["rows"] = benchmark::Counter(double(expected[1]));
        state.counters["goal_ms"] = benchmark::Counter(size <= 10000 ? 16 : 100);
        const auto [rowItems, rowObjects] = w.rowWeight(*screen);
        state.counters["row_items"] = benchmark::Counter(rowItems);
        state.counters["row_objects"] = benchmark::Counter(rowObjects);
        typeAndWait(w, *screen, QString(), w.expected(*screen, QString()));
        reportMemory(state);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

std::vector<int> sizes()
{
    std::vector<int> out;
    const QByteArray text = qgetenv("BERVASTO_BENCH_SIZES");
    for (const QByteArray& part : (text.isEmpty() ? QByteArray("10000,100000") : text).split(',')) {
        bool ok = false;
        const int size = part.trimmed().toInt(&ok);
        if (ok && size > 0)
            out.push_back(size);
    }
    return out;
}

void registerAll()
{
    for (const int size : sizes()) {
        const int rounds = size > 20000 ? 5 : 20;
        const auto add = [&](const std::string& name, auto&& function, auto... args) {
            benchmark::RegisterBenchmark((name + "/" + std::to_string(size)).c_str(), function, args...)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond)
                ->Iterations(rounds);
        };
        const std::array<std::string, 3> names { "CasesList", "ClientsList", "Picker" };
        for (size_t i = 0; i < kScreens.size(); ++i) {
            const Screen* screen = kScreens[i];
            add("BM_Open" + names[i], BM_Open, screen, size);
            add("BM_" + names[i] + "Keystroke", BM_Search, screen, size, screen->texts[0], screen->texts[1], true);
            add("BM_" + names[i] + "Clear", BM_Search, screen, size, screen->texts[0], QString(), false);
        }
    }
}

} // namespace
} // namespace bervasto

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == bervasto::kFillOption) {
        QCoreApplication app(argc, argv);
        try {
            return bervasto::fill(QString::fromLocal8Bit(argv[2]), std::stoi(argv[3]));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "screens_bench: %s\n", e.what());
            return 1;
        }
    }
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
