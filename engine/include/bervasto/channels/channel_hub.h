#pragma once

#include "bervasto/channels/binary_messenger.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <memory>

namespace bervasto::channels {

// Carries the named channels between two sides: the application module and the platform. A
// message sent on one side reaches the handler of the same channel name on the other side. Made
// and used on the UI thread; destroying the hub drops every message still on its way and runs its
// reply empty, as for a channel without a handler.
class ChannelHub {
public:
    ChannelHub();
    ~ChannelHub();
    ChannelHub(const ChannelHub&) = delete;
    ChannelHub& operator=(const ChannelHub&) = delete;

    BinaryMessenger& module();
    BinaryMessenger& platform();

private:
    class Side;
    void deliver(Side& to, const QString& channel, const QByteArray& message, BinaryReply reply);
    BinaryReply onceOnLoop(BinaryReply reply);

    std::unique_ptr<QObject> context_;
    std::unique_ptr<Side> module_;
    std::unique_ptr<Side> platform_;
};

} // namespace bervasto::channels
