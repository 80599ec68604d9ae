#pragma once

#include "bervasto/base/stream.h"

#include <QtGlobal>

#include <map>
#include <memory>
#include <vector>

namespace bervasto {

// A hot stream with any number of listeners: what is published reaches those listening now. Once
// closed it publishes nothing more and takes no new listener.
template <typename T> class Broadcast {
public:
    Broadcast()
        : state_(std::make_shared<State>())
    {
    }
    Broadcast(const Broadcast&) = delete;
    Broadcast& operator=(const Broadcast&) = delete;
    ~Broadcast() { close(); }

    Stream<T> stream() const
    {
        const std::weak_ptr<State> weak = state_;
        return Stream<T>([weak](typename Stream<T>::DataFn onData, typename Stream<T>::ErrorFn) {
            const auto state = weak.lock();
            if (!state || state->closed)
                return Subscription();
            const quint64 id = ++state->lastId;
            state->listeners.emplace(id, std::move(onData));
            return Subscription([weak, id] {
                if (const auto state = weak.lock())
                    state->listeners.erase(id);
            });
        });
    }

    // A listener may leave, or another one join, while a value is handed out.
    void publish(const T& value)
    {
        const auto state = state_;
        if (state->closed)
            return;
        std::vector<quint64> ids;
        ids.reserve(state->listeners.size());
        for (const auto& entry : state->listeners)
            ids.push_back(entry.first);
        for (const quint64 id : ids) {
            const auto found = state->listeners.find(id);
            if (found == state->listeners.end())
                continue;
            const auto listener = found->second;
            listener(value);
        }
    }

    void close()
    {
        state_->closed = true;
        state_->listeners.clear();
    }
    bool isClosed() const { return state_->closed; }
    bool hasListeners() const { return !state_->listeners.empty(); }

private:
    struct State {
        std::map<quint64, typename Stream<T>::DataFn> listeners;
        quint64 lastId = 0;
        bool closed = false;
    };
    std::shared_ptr<State> state_;
};

} // namespace bervasto
