/*
 * Implements Avahi's poll interface on top of the Qt event loop. Each Avahi watch owns a read
 * notifier and a write notifier on its descriptor, and each Avahi timeout owns a single-shot
 * timer. Qt signals call back into Avahi through `fire` or the timer's lambda. Freeing a watch or
 * timeout runs `retire` on its Qt objects, which switches them off and disconnects them at once
 * but deletes them only later. This lets Avahi free an object from inside that object's own
 * callback.
 */
#include "dns_sd/qt_avahi_poll.h"

#include <avahi-common/timeval.h>

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>

// Avahi's opaque types, ours to define.
struct AvahiWatch {
    int fd;
    AvahiWatchEvent wanted;
    AvahiWatchEvent happened;
    AvahiWatchCallback callback;
    void* userdata;
    // Deleters start out null and are set in `watchNew`. Once set, deleting the watch retires both
    // notifiers.
    std::unique_ptr<QSocketNotifier, void (*)(QSocketNotifier*)> read { nullptr, nullptr };
    std::unique_ptr<QSocketNotifier, void (*)(QSocketNotifier*)> write { nullptr, nullptr };
};

struct AvahiTimeout {
    AvahiTimeoutCallback callback;
    void* userdata;
    std::unique_ptr<QTimer, void (*)(QTimer*)> timer { nullptr, nullptr };
};

namespace bervasto::plugins {
namespace {

// A notifier or timer may go while it is delivering its own signal: it is switched off at once and
// deleted later.
template <typename T> void retire(T* object)
{
    if (!object)
        return;
    if constexpr (std::is_same_v<T, QTimer>)
        object->stop();
    else
        object->setEnabled(false);
    QObject::disconnect(object, nullptr, nullptr, nullptr);
    object->deleteLater();
}

// The callback may free the watch: nothing touches it afterwards.
void fire(AvahiWatch* watch, AvahiWatchEvent event)
{
    // Set before the callback runs, so that `watchGetEvents` called from inside it reports this
    // event.
    watch->happened = event;
    watch->callback(watch, watch->fd, event, watch->userdata);
}

void applyEvents(AvahiWatch* watch, AvahiWatchEvent events)
{
    watch->wanted = events;
    // Hang-up and error conditions go through the read notifier, so they reach Avahi as
    // AVAHI_WATCH_IN.
    watch->read->setEnabled(events & (AVAHI_WATCH_IN | AVAHI_WATCH_HUP | AVAHI_WATCH_ERR));
    watch->write->setEnabled(events & AVAHI_WATCH_OUT);
}

AvahiWatch* watchNew(const AvahiPoll*, int fd, AvahiWatchEvent events, AvahiWatchCallback callback, void* userdata)
{
    auto* watch = new AvahiWatch { fd, events, AvahiWatchEvent(0), callback, userdata };
    watch->read = { new QSocketNotifier(fd, QSocketNotifier::Read), retire<QSocketNotifier> };
    watch->write = { new QSocketNotifier(fd, QSocketNotifier::Write), retire<QSocketNotifier> };
    // These lambdas keep a bare pointer to the watch. `retire` disconnects them when the watch is
    // freed, so no later signal can reach it.
    QObject::connect(watch->read.get(), &QSocketNotifier::activated, [watch] { fire(watch, AVAHI_WATCH_IN); });
    QObject::connect(watch->write.get(), &QSocketNotifier::activated, [watch] { fire(watch, AVAHI_WATCH_OUT); });
    applyEvents(watch, events);
    return watch;
}

void watchUpdate(AvahiWatch* watch, AvahiWatchEvent events)
{
    applyEvents(watch, events);
}

AvahiWatchEvent watchGetEvents(AvahiWatch* watch)
{
    return watch->happened;
}

void watchFree(AvahiWatch* watch)
{
    delete watch;
}

void arm(AvahiTimeout* timeout, const struct timeval* tv)
{
    if (!tv) {
        timeout->timer->stop();
        return;
    }
    // avahi_age is how long ago the moment was, in microseconds: negative for one still to come.
    const AvahiUsec age = avahi_age(tv);
    // A moment already past fires on the next loop pass. A future one is rounded up to whole
    // milliseconds, so an age of -1500 µs gives (1500 + 999) / 1000 = 2 ms.
    timeout->timer->start(age >= 0 ? 0 : int((-age + 999) / 1000));
}

AvahiTimeout* timeoutNew(const AvahiPoll*, const struct timeval* tv, AvahiTimeoutCallback callback, void* userdata)
{
    auto* timeout = new AvahiTimeout { callback, userdata };
    timeout->timer = { new QTimer, retire<QTimer> };
    timeout->timer->setSingleShot(true);
    QObject::connect(
        timeout->timer.get(), &QTimer::timeout, [timeout] { timeout->callback(timeout, timeout->userdata); });
    arm(timeout, tv);
    return timeout;
}

void timeoutUpdate(AvahiTimeout* timeout, const struct timeval* tv)
{
    arm(timeout, tv);
}

void timeoutFree(AvahiTimeout* timeout)
{
    delete timeout;
}

} // namespace

QtAvahiPoll::QtAvahiPoll()
    : api_ { this, watchNew, watchUpdate, watchGetEvents, watchFree, timeoutNew, timeoutUpdate, timeoutFree }
{
}

} // namespace bervasto::plugins
