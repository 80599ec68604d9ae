#include "core/providers/local_day.h"

#include "core/di/container.h"
#include "core/providers/core_providers.h"
#include "core/util/clock.h"

#include <QTimer>

#include <algorithm>
#include <memory>

namespace bervasto {

namespace {
constexpr qint64 kLongestWait = 60'000;
// Lands the check just past the first moment, not on it.
constexpr qint64 kPastTheStart = 5;
} // namespace

int msecsToNextDayCheck(const QDateTime& now)
{
    const QDateTime next = now.date().addDays(1).startOfDay();
    const qint64 wait = next.isValid() ? now.msecsTo(next) + kPastTheStart : kLongestWait;
    return int(std::clamp<qint64>(wait, kPastTheStart, kLongestWait));
}

namespace {

QDate buildLocalDay(di::Ref ref)
{
    const std::shared_ptr<const Clock> clock = ref.watch(clockProvider);
    const QDateTime now = clock->now();
    const QDate day = now.date();
    auto timer = std::make_shared<QTimer>();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [ref, clock, day, timer = timer.get()] {
        const QDateTime checked = clock->now();
        if (checked.date() == day) {
            timer->start(msecsToNextDayCheck(checked));
            return;
        }
        try {
            ref.invalidateSelf();
        } catch (...) {
            // A build already replaced: its successor has a timer of its own.
        }
    });
    timer->start(msecsToNextDayCheck(now));
    ref.onDispose([timer] { timer->stop(); });
    return day;
}

} // namespace

const di::Provider<QDate> localDayProvider { "localDayProvider", buildLocalDay };

} // namespace bervasto
