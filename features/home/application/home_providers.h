#pragma once

#include "core/di/container.h"
#include "features/home/domain/agenda.h"

#include <QDateTime>
#include <QList>

#include <optional>

namespace bervasto {

struct AppRelease;

// What the home screen derives at each rebuild. Lists still loading or failed count as empty.
struct HomeState {
    QDateTime now;
    HomeAgenda agenda;
    int cases = 0;
    int clients = 0;

    friend bool operator==(const HomeState&, const HomeState&) = default;
};

// A banner hidden for the rest of the run; nothing shows it again.
class BannerDismiss : public bervasto::di::Notifier<bool> {
public:
    bool build(di::Ref) override { return false; }
    void dismiss() { setState(true); }
};

extern const di::NotifierProvider<BannerDismiss> backupBannerDismissedProvider;
extern const di::NotifierProvider<BannerDismiss> updateBannerDismissedProvider;

// Now, the agenda of today and of the next seven days, and the counts.
extern const di::Provider<HomeState> homeStateProvider;
extern const di::Provider<QList<AgendaItem>> homeTodayProvider;
extern const di::Provider<QList<AgendaItem>> homeUpcomingProvider;
// The backup reminder unless dismissed.
extern const di::Provider<bool> backupBannerProvider;
// The newer release unless dismissed; none while the check runs.
extern const di::Provider<std::optional<AppRelease>> updateBannerProvider;
// The next thirty days of sessions and open tasks.
extern const di::Provider<QList<AgendaItem>> upcomingAlertsProvider;

} // namespace bervasto
