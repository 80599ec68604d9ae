#pragma once

#include <avahi-common/watch.h>

namespace bervasto::plugins {

// Avahi's poll interface over the Qt event loop of the thread that makes it: file descriptors
// through socket notifiers, timeouts through single-shot timers. Everything Avahi made with it
// must be freed before it goes.
class QtAvahiPoll {
public:
    QtAvahiPoll();
    QtAvahiPoll(const QtAvahiPoll&) = delete;
    QtAvahiPoll& operator=(const QtAvahiPoll&) = delete;

    const AvahiPoll* api() const { return &api_; }

private:
    AvahiPoll api_;
};

} // namespace bervasto::plugins
