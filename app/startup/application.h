#pragma once

#include "core/di/container.h"
#include "core/navigation/app_router.h"
#include "core/platform/accent_color_client.h"

#include <QObject>

#include <memory>
#include <optional>

class QQmlComponent;
class QQmlEngine;
class QQuickView;

namespace bervasto {

namespace engine {
class ModuleContext;
}

// The running program: the root provider scope, the router and the root view. One per run,
// parented to the engine's scope.
class Application : public QObject {
    Q_OBJECT
    // True once start-up has the database and the device id: the pages are made then.
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)

public:
    explicit Application(engine::ModuleContext& context);

    // Starts the asynchronous start-up; returns at once.
    void start();

    di::ProviderContainer& container() { return container_; }
    AppRouter& router() { return router_; }
    bool ready() const { return ready_; }

signals:
    void readyChanged();

private:
    QCoro::Task<void> run();
    static std::unique_ptr<QQmlComponent> compileRootInBackground(QQmlEngine& engine);

    engine::ModuleContext& context_;
    di::ProviderContainer container_;
    AppRouter router_;
    bool ready_ = false;
    std::optional<QCoro::Task<void>> running_;
    std::optional<QCoro::Task<void>> seeding_;
    Subscription syncRunner_;
    std::optional<platform::AccentColorClient> accentClient_;
    std::optional<QCoro::Task<void>> accent_;
    // Keeps the reminders following the sessions, tasks and company papers for the run.
    Subscription reminderSync_;
};

} // namespace bervasto
