// QML bound to providers through ProviderHandle and ProviderListModel, with the test driving the
// providers' sources from QML through `feed`.
#include "di/qml/di_qml_setup.h"

#include "bervasto/base/errors.h"
#include "core/di/container.h"
#include "core/di/qml/qml_adaptors.h"
#include "di/test_sources.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

namespace bervasto {
namespace {

struct Item {
    QString id;
    QString title;
    friend bool operator==(const Item&, const Item&) = default;
};

struct Feed {
    test::Subject<int> numbers;
    test::Subject<QList<Item>> items;
    test::Gate<int> gate;
};
Feed* feed = nullptr;

class ModeController : public di::Notifier<QString> {
public:
    QString build(di::Ref) override { return QStringLiteral("system"); }
    void setMode(QString mode) { setState(std::move(mode)); }
    // Stores the mode once the (test's) store answers, giving the store's code.
    QCoro::Task<int> save(QString mode)
    {
        const int code = co_await feed->gate.wait();
        setState(mode);
        co_return code;
    }
    void fail() { throw InvalidArgumentException(QStringLiteral("refused")); }

    static auto operations()
    {
        return std::tuple { di::op("setMode", &ModeController::setMode), di::op("save", &ModeController::save),
            di::op("fail", &ModeController::fail) };
    }
};

const di::StreamProvider<int> numbersProvider { "numbersProvider", [](di::Ref) { return feed->numbers.stream(); } };
const di::StreamProvider<QList<Item>> itemsProvider { "itemsProvider", [](di::Ref) { return feed->items.stream(); } };
const di::NotifierProvider<ModeController> modeProvider { "modeProvider" };
const di::FutureProvider<int> brokenProvider { "brokenProvider", [](di::Ref) -> QCoro::Task<int> {
                                                  throw FormatException(QStringLiteral("feed unreachable"));
                                                  co_return 0;
                                              } };

} // namespace

void Feeder::pushNumber(int n)
{
    feed->numbers.push(n);
}

void Feeder::pushItems(const QVariantList& rows)
{
    QList<Item> items;
    for (const QVariant& row : rows) {
        const QVariantMap m = row.toMap();
        items.append({ m.value(QStringLiteral("id")).toString(), m.value(QStringLiteral("title")).toString() });
    }
    feed->items.push(items);
}

void Feeder::release(int code)
{
    feed->gate.release(code);
}

int Feeder::numberListeners() const
{
    return feed->numbers.listenerCount();
}

struct Setup::World {
    Feed feed;
    di::ProviderContainer container;
    Feeder feeder;
};

Setup::Setup()
    : world_(std::make_unique<World>())
{
}

Setup::~Setup() = default;

void Setup::qmlEngineAvailable(QQmlEngine* engine)
{
    feed = &world_->feed;
    di::ProviderContainer& c = world_->container;
    di::registerQmlTypes();
    QQmlContext* context = engine->rootContext();
    context->setContextProperty(QStringLiteral("numbers"), di::makeHandle(c, numbersProvider, this));
    context->setContextProperty(QStringLiteral("items"),
        di::makeListModel(c, itemsProvider, { { "itemId", &Item::id }, { "title", &Item::title } }, &Item::id, this));
    context->setContextProperty(QStringLiteral("mode"), di::makeHandle(c, modeProvider, this));
    context->setContextProperty(QStringLiteral("broken"), di::makeHandle(c, brokenProvider, this));
    context->setContextProperty(QStringLiteral("feed"), &world_->feeder);
}

} // namespace bervasto

QUICK_TEST_MAIN_WITH_SETUP(di_qml_tests, bervasto::Setup)
