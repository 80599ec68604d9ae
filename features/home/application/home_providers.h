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
    // The error of the first of its lists that could not be read; empty while all of them read,
    // and when the notice below says why.
    QString failure;
    // The database file's check found it damaged: nothing more is written to it.
    bool damaged = false;
    // Why the database cannot be read or written, with what to do (the file's damage included);
    // empty while it can.
    QString notice;
    // The notice is the folder's (full, read-only): trying again may help.
    bool retryable = false;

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

// SQLite's quick check of the database file, run once, when the database has nothing else to do
// (so after the first screen's reads): false when it found damage, after which every write fails.
extern const di::FutureProvider<bool> databaseSoundProvider;
// Now, the agenda of today and of the next seven days, the counts, a list's failure and the file's
// damage.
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
