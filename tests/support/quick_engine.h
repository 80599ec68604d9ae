#pragma once

// The engine of a Qt Quick test file that shows screens, as start-up sets it up: the provider
// scope's QML types, the Ui module and the shell over a router of its own, the test's harness as
// the context property "harness", and a database of its own for each test.

#include "app/shell/shell_module_setup.h"
#include "core/di/qml/provider_handle.h"
#include "core/di/qml/qml_scope.h"
#include "core/navigation/app_router.h"
#include "core/ui/module_setup.h"
#include "support/quick_records.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace bervasto::test {

// Gives the engine's router.
inline AppRouter& setUpShellEngine(QQmlEngine& engine)
{
    di::registerQmlTypes();
    setUpUiModule(engine);
    auto* router = new AppRouter(QStringLiteral("/"), &engine);
    setUpShellModule(engine, *router);
    return *router;
}

// The harness made of the engine, `args` and its parent, the application: it outlives the engine,
// as the view models it feeds end with the engine's items.
template <typename Harness, typename... Args> Harness& makeHarness(QQmlEngine& engine, Args&&... args)
{
    auto* harness = new Harness(&engine, std::forward<Args>(args)..., QCoreApplication::instance());
    engine.rootContext()->setContextProperty(QStringLiteral("harness"), harness);
    return *harness;
}

// Ends the harnesses of this type made by makeHarness while the application still runs: call it
// from the set-up's cleanupTestCase. Items the engines left for deletion go first, as they may still
// use a harness's containers; then what the harnesses' databases and services still queued runs.
// Left to the application's end, that work would be dropped with its event loop, and the
// coroutines waiting on it would never end.
template <typename Harness> void endHarnesses()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (Harness* harness : QCoreApplication::instance()->findChildren<Harness*>(Qt::FindDirectChildrenOnly))
        delete harness;
    QCoreApplication::sendPostedEvents();
}

// A harness's databases: next() makes a fresh one, named "<name>-<n>", and points the engine's
// scope at its container, so the elements made after it see an empty database. The earlier ones
// stay until the harness ends: elements of a finished test may still be on their way out.
class QuickRecordsSeries {
public:
    QuickRecordsSeries(QQmlEngine* engine, QString name)
        : engine_(engine)
        , name_(std::move(name))
    {
    }

    // `configure` overrides providers of the new container before the engine uses it.
    template <typename Configure> QuickRecords& next(Configure configure)
    {
        records_.push_back(std::make_unique<QuickRecords>(QStringLiteral("%1-%2").arg(name_).arg(records_.size())));
        configure(*records_.back());
        if (engine_)
            di::setQmlContainer(*engine_, container());
        return *records_.back();
    }
    QuickRecords& next()
    {
        return next([](QuickRecords&) {});
    }

    QuickRecords& current() { return *records_.back(); }
    di::ProviderContainer& container() { return records_.back()->container; }
    int count() const { return int(records_.size()); }

private:
    QPointer<QQmlEngine> engine_;
    QString name_;
    std::vector<std::unique_ptr<QuickRecords>> records_;
};

} // namespace bervasto::test
