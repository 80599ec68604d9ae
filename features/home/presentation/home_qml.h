#pragma once

// The QML elements of Bervasto.Home: the home screen's agenda, counts and banners, and the
// notifications list. Each finds the provider container through the engine's scope.

#include "core/di/qml/qml_elements.h"
#include "features/home/application/home_providers.h"
#include "features/updates/domain/app_release.h"

#include <QDateTime>
#include <QString>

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

// The home screen's moment, counts, the failure of a list that cannot be read and the damage
// found in the file; zeros, "" and false before the first summary.
class HomeSummaryHandle : public bervasto::di::QmlHandle {
    Q_OBJECT
    QML_NAMED_ELEMENT(HomeSummary)
    Q_PROPERTY(QDateTime now READ now NOTIFY valueChanged)
    Q_PROPERTY(int cases READ cases NOTIFY valueChanged)
    Q_PROPERTY(int clients READ clients NOTIFY valueChanged)
    Q_PROPERTY(int sessionsToday READ sessionsToday NOTIFY valueChanged)
    Q_PROPERTY(QString failure READ failure NOTIFY valueChanged)
    Q_PROPERTY(bool damaged READ damaged NOTIFY valueChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY valueChanged)
    Q_PROPERTY(bool retryable READ retryable NOTIFY valueChanged)

public:
    QDateTime now() const { return state().now; }
    int cases() const { return state().cases; }
    int clients() const { return state().clients; }
    int sessionsToday() const { return state().agenda.sessionsToday; }
    QString failure() const { return state().failure; }
    bool damaged() const { return state().damaged; }
    QString notice() const { return state().notice; }
    bool retryable() const { return state().retryable; }

    // Stores the agenda's copy of the task with `done` inverted; not awaited, and a failure leaves
    // the screen as it was.
    Q_INVOKABLE void toggleDone(const QString& taskId);
    // Opens the database file again, after the user made room or the folder writable; once it
    // opens, every list reads again. Not awaited; a failure leaves the screen as it was.
    Q_INVOKABLE void retry();

protected:
    std::shared_ptr<di::HandleSource> makeSource(di::ProviderContainer& container) override;

private:
    HomeState state() const { return value().value<HomeState>(); }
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

// A newer release: whether one is known, and its version.
class UpdateBannerHandle : public bervasto::di::QmlHandle {
    Q_OBJECT
    QML_NAMED_ELEMENT(UpdateBanner)
    Q_PROPERTY(bool due READ due NOTIFY valueChanged)
    Q_PROPERTY(QString version READ version NOTIFY valueChanged)

public:
    bool due() const { return value().canConvert<AppRelease>(); }
    QString version() const { return value().value<AppRelease>().version; }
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

Q_DECLARE_METATYPE(bervasto::HomeState)
Q_DECLARE_METATYPE(bervasto::AppRelease)
