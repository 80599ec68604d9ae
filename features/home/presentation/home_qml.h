#pragma once

// The QML elements of Bervasto.Home: the home screen's agenda, counts and banners, and the
// notifications list. Each finds the provider container through the engine's scope.

#include "core/di/qml/qml_elements.h"

#include <QtQml/qqmlregistration.h>

class QQmlEngine;

namespace bervasto {

// Rows of the agenda lists: itemKey, kind ("session" or "task"), recordId, caseId, title, time,
// done, hasLead.
class HomeTodayListModel : public bervasto::di::QmlListModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(HomeTodayList)

protected:
    std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& container) override;
};

class HomeUpcomingListModel : public bervasto::di::QmlListModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(HomeUpcomingList)

protected:
    std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& container) override;
};

// The notifications screen's list, with the same rows.
class UpcomingAlertsListModel : public bervasto::di::QmlListModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(UpcomingAlertsList)

protected:
    std::unique_ptr<di::ListSource> makeSource(di::ProviderContainer& container) override;
};

// value: { now, cases, clients, sessionsToday, failure, damaged }.
class HomeSummaryHandle : public bervasto::di::QmlHandle {
    Q_OBJECT
    QML_NAMED_ELEMENT(HomeSummary)

public:
    // Stores the agenda's copy of the task with `done` inverted; not awaited, and a failure leaves
    // the screen as it was.
    Q_INVOKABLE void toggleDone(const QString& taskId);

protected:
    std::shared_ptr<di::HandleSource> makeSource(di::ProviderContainer& container) override;
};

// value: whether the backup reminder shows.
class BackupBannerHandle : public bervasto::di::QmlHandle {
    Q_OBJECT
    QML_NAMED_ELEMENT(BackupBanner)

public:
    Q_INVOKABLE void dismiss();

protected:
    std::shared_ptr<di::HandleSource> makeSource(di::ProviderContainer& container) override;
};

// value: { version, windows } of a newer release, or undefined.
class UpdateBannerHandle : public bervasto::di::QmlHandle {
    Q_OBJECT
    QML_NAMED_ELEMENT(UpdateBanner)

public:
    Q_INVOKABLE void dismiss();
    // Opens the release's Windows download in the browser when it is an https address; the outcome
    // is not looked at.
    Q_INVOKABLE void download();

protected:
    std::shared_ptr<di::HandleSource> makeSource(di::ProviderContainer& container) override;
};

// Makes Bervasto.Home known to the engine.
void setUpHomeFeature(QQmlEngine& engine);

} // namespace bervasto
