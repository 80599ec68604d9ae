#pragma once

#include "core/db/database_connection.h"
#include "core/di/container.h"
#include "core/navigation/app_router.h"
#include "core/platform/accent_color_client.h"

#include <QObject>

#include <memory>
#include <optional>
#include <vector>

class QQmlComponent;
class QQmlEngine;
class QQuickView;

namespace bervasto {

class NotificationScheduler;
struct StartupFailure;
class StatementGate;

namespace engine {
class ModuleContext;
}

// Carries the database worker's reports of the conversion to the thread it lives on.
class ConversionRelay : public QObject {
    Q_OBJECT
signals:
    void reported(bool running, double done);
};

// The running program: the root provider scope, the router and the root view. One per run,
// parented to the engine's scope.
class Application : public QObject {
    Q_OBJECT
    // True once start-up has the database and the device id: the pages are made then.
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    // True while the first opening after the upgrade converts the database file (a large one
    // takes minutes), with the share done from 0 to 1: the splash covers the pages meanwhile.
    Q_PROPERTY(bool converting READ converting NOTIFY conversionChanged)
    Q_PROPERTY(double conversionDone READ conversionDone NOTIFY conversionChanged)

public:
    explicit Application(engine::ModuleContext& context);
    ~Application() override;

    // Starts the asynchronous start-up; returns at once.
    void start();

    di::ProviderContainer& container() { return container_; }
    AppRouter& router() { return router_; }
    bool ready() const { return ready_; }
    bool converting() const { return converting_; }
    double conversionDone() const { return conversionDone_; }

signals:
    void readyChanged();
    void conversionChanged();
    // The PIN state has reached the lock gate (it decides what covers the pages at first).
    void pinStateKnown();

private:
    QCoro::Task<void> run();
    static std::unique_ptr<QQmlComponent> compileRootInBackground(QQmlEngine& engine);
    void compileFirstPagesInBackground(QQmlEngine& engine);
    void openDatabaseAfterPagesFrame(QQuickView& view);
    void releaseUpdateCheck();
    // What the database's worker tells of the conversion, brought to this thread.
    ConversionReport conversionReport();
    void setConversion(bool running, double done);
    // Shows why start-up failed; the program ends with 1 once that window is closed.
    void failStartup(const StartupFailure& failure);
    // Reminders through the desktop's notifications; opening one shows its record.
    std::shared_ptr<NotificationScheduler> makeDesktopScheduler();
    void openReminder(const QString& payload);

    engine::ModuleContext& context_;
    di::ProviderContainer container_;
    AppRouter router_;
    bool ready_ = false;
    Subscription pinState_;
    bool pinStateKnown_ = false;
    std::optional<QCoro::Task<void>> running_;
    // The first frame's pages, compiled ahead on the loader thread; held until the pages are made.
    std::vector<std::unique_ptr<QQmlComponent>> firstPages_;
    std::optional<QCoro::Task<void>> seeding_;
    Subscription syncRunner_;
    std::optional<platform::AccentColorClient> accentClient_;
    std::optional<QCoro::Task<void>> accent_;
    // Keeps the reminders following the sessions, tasks and company papers for the run.
    Subscription reminderSync_;
    Subscription integrityCheck_;
    // Holds the database's statements until the pages' first frame has been drawn.
    std::shared_ptr<StatementGate> statementGate_;
    bool updateCheckHeld_ = false;
    bool converting_ = false;
    double conversionDone_ = 0;
    // Stands for this object on the worker's side: a report that arrives after it has gone is dropped.
    std::shared_ptr<ConversionRelay> conversionRelay_;
};

} // namespace bervasto
