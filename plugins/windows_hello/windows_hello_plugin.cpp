/*
 * Turns the consent verifier's answers into channel replies for the Windows Hello calls. onCall
 * parks each reply under a new number in pending_. It gives the verifier a callback from answerTo,
 * which maps the system answer to a ChannelAnswer on whatever thread answers and posts it through
 * the shared Mailbox. The mailbox queues delivery onto receiver_'s thread, where deliver finds the
 * number, erases it and sends the answer, so each parked reply is sent at most once. Only one
 * authenticate may be open at a time, tracked by confirmation_.
 */
#include "windows_hello/windows_hello_plugin.h"

#include "bervasto/protocol/channels.h"

#include <QVariantList>
#include <QVariantMap>

#include <mutex>

namespace bervasto::plugins {

namespace proto = protocol::windows_hello;

namespace windows_hello {

namespace {

ChannelAnswer notAvailable(const QString& message)
{
    return ChannelAnswer::error(QString::fromLatin1(proto::notAvailable), message);
}

// The HRESULT is shown as eight zero-padded hex digits of its unsigned bits; for example,
// -2147024891 prints as 0x80070005.
ChannelAnswer systemFailure(std::int32_t hresult)
{
    return notAvailable(
        QStringLiteral("Windows Hello failed (HRESULT 0x%1)").arg(quint32(hresult), 8, 16, QLatin1Char('0')));
}

// Available is never passed by confirmationAnswer but still has a text. Unrecognised, or any value
// outside the enum, falls to the generic line after the switch.
QString refusal(Availability availability)
{
    switch (availability) {
    case Availability::Available: return QStringLiteral("Windows Hello is available");
    case Availability::DeviceNotPresent: return QStringLiteral("No Windows Hello device is present");
    case Availability::NotConfiguredForUser: return QStringLiteral("Windows Hello is not set up for this user");
    case Availability::DisabledByPolicy: return QStringLiteral("Windows Hello is disabled by policy");
    case Availability::DeviceBusy: return QStringLiteral("The Windows Hello device is busy");
    case Availability::Unrecognised: break;
    }
    return QStringLiteral("Windows Hello gave an unrecognised answer");
}

} // namespace

void ChannelAnswer::sendTo(const channels::MethodReply& reply) const
{
    if (ok)
        reply.success(result);
    else
        reply.error(code, message);
}

// A failed check becomes a notAvailable error with the HRESULT. Otherwise the answer is true only
// for Available, so a busy or unset device reads as false, not as an error.
ChannelAnswer supportAnswer(const SystemAnswer<Availability>& answer)
{
    if (!answer.value)
        return systemFailure(answer.failure);
    return ChannelAnswer::success(*answer.value == Availability::Available);
}

// The availability check tells no kinds of credential apart, so the list holds at most one entry,
// anyCredential.
ChannelAnswer enrolledKindsAnswer(const SystemAnswer<Availability>& answer)
{
    if (!answer.value)
        return systemFailure(answer.failure);
    QVariantList kinds;
    if (*answer.value == Availability::Available)
        kinds.append(QString::fromLatin1(proto::anyCredential));
    return ChannelAnswer::success(kinds);
}

// Verified, Canceled and RetriesExhausted are ordinary outcomes sent as success with a status
// text; device problems and unknown values become notAvailable errors.
ChannelAnswer confirmationAnswer(const SystemAnswer<Verification>& answer)
{
    if (!answer.value)
        return systemFailure(answer.failure);
    switch (*answer.value) {
    case Verification::Verified: return ChannelAnswer::success(QString::fromLatin1(proto::success));
    case Verification::Canceled: return ChannelAnswer::success(QString::fromLatin1(proto::cancelled));
    // Windows lets the user try again inside its prompt; it ends unverified only after the last try.
    case Verification::RetriesExhausted: return ChannelAnswer::success(QString::fromLatin1(proto::failed));
    case Verification::DeviceNotPresent: return notAvailable(refusal(Availability::DeviceNotPresent));
    case Verification::NotConfiguredForUser: return notAvailable(refusal(Availability::NotConfiguredForUser));
    case Verification::DisabledByPolicy: return notAvailable(refusal(Availability::DisabledByPolicy));
    case Verification::DeviceBusy: return notAvailable(refusal(Availability::DeviceBusy));
    case Verification::Unrecognised: break;
    }
    return notAvailable(refusal(Availability::Unrecognised));
}

} // namespace windows_hello

using windows_hello::ChannelAnswer;
using windows_hello::SystemAnswer;

// Carries answers from the system's threads to the UI thread while the plug-in lives.
struct WindowsHelloPlugin::Mailbox {
    std::mutex mutex;
    // receiver and plugin are set together in the constructor and cleared together by close,
    // always under mutex.
    QObject* receiver = nullptr;
    WindowsHelloPlugin* plugin = nullptr;

    void post(std::uint64_t call, ChannelAnswer answer)
    {
        // The lock keeps close from running between the check and the queueing, so nothing is
        // posted after close returns. A queued lambda whose receiver is deleted first is never
        // run.
        const std::lock_guard<std::mutex> lock(mutex);
        if (!receiver)
            return;
        QMetaObject::invokeMethod(
            receiver, [plugin = plugin, call, answer = std::move(answer)]() { plugin->deliver(call, answer); },
            Qt::QueuedConnection);
    }

    void close()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        receiver = nullptr;
        plugin = nullptr;
    }
};

// Uses the platform's verifier from makeSystemVerifier; the other constructor accepts any
// verifier.
WindowsHelloPlugin::WindowsHelloPlugin(channels::BinaryMessenger& messenger, QWindow* view)
    : WindowsHelloPlugin(messenger, view, windows_hello::makeSystemVerifier())
{
}

WindowsHelloPlugin::WindowsHelloPlugin(
    channels::BinaryMessenger& messenger, QWindow* view, std::unique_ptr<windows_hello::ConsentVerifier> verifier)
    : channel_(messenger, QString::fromLatin1(proto::channel))
    , view_(view)
    , verifier_(std::move(verifier))
    , receiver_(std::make_unique<QObject>())
    , mailbox_(std::make_shared<Mailbox>())
{
    // The mailbox gets its pointers before the handler is installed, so no answer can arrive with
    // nowhere to go.
    mailbox_->receiver = receiver_.get();
    mailbox_->plugin = this;
    channel_.setMethodCallHandler(
        [this](const channels::MethodCall& call, const channels::MethodReply& reply) { onCall(call, reply); });
}

WindowsHelloPlugin::~WindowsHelloPlugin()
{
    channel_.setMethodCallHandler({});
    // Closing first means a callback racing on another thread has either queued before this point
    // or posts nothing at all.
    mailbox_->close();
    // Drops the answers already on their way to the loop.
    receiver_.reset();
    // Calls still waiting are answered now, while the messenger is still there.
    pending_.clear();
}

void WindowsHelloPlugin::onCall(const channels::MethodCall& call, const channels::MethodReply& reply)
{
    if (call.method == QLatin1String(proto::isDeviceSupported)) {
        // The same availability check serves two calls; only the function that reads its answer
        // differs.
        verifier_->checkAvailability(answerTo(park(reply), &windows_hello::supportAnswer));
    } else if (call.method == QLatin1String(proto::getEnrolledKinds)) {
        verifier_->checkAvailability(answerTo(park(reply), &windows_hello::enrolledKindsAnswer));
    } else if (call.method == QLatin1String(proto::authenticate)) {
        const QVariant reason = call.arguments.toMap().value(QString::fromLatin1(proto::reason));
        // A non-map argument, or a missing or non-text reason, gets badArguments, and nothing is
        // parked.
        if (call.arguments.typeId() != QMetaType::QVariantMap || reason.typeId() != QMetaType::QString) {
            reply.error(
                QString::fromLatin1(protocol::badArguments), QStringLiteral("authenticate needs a reason text"));
            return;
        }
        // A second prompt over the first would leave the user guessing which one counts.
        if (confirmation_ != 0) {
            reply.error(QString::fromLatin1(proto::notAvailable), QStringLiteral("Another confirmation is still open"));
            return;
        }
        // confirmation_ holds the parked number until deliver sees it; numbers start at 1, so 0
        // means no prompt is open.
        confirmation_ = park(reply);
        // nativeWindow may give 0 when there is no view window; the reason goes to the verifier as
        // a wide string.
        verifier_->requestVerification(nativeWindow(), reason.toString().toStdWString(),
            answerTo(confirmation_, &windows_hello::confirmationAnswer));
    } else {
        reply.notImplemented();
    }
}

std::uint64_t WindowsHelloPlugin::park(const channels::MethodReply& reply)
{
    // Numbers rise and are never reused, so a late answer for an erased call finds nothing in
    // deliver.
    const std::uint64_t call = ++lastCall_;
    pending_.emplace(call, reply);
    return call;
}

// Runs on any thread: it touches nothing but the mailbox.
template <typename Value>
std::function<void(const SystemAnswer<Value>&)> WindowsHelloPlugin::answerTo(
    std::uint64_t call, ChannelAnswer (*choose)(const SystemAnswer<Value>&)) const
{
    // The callback holds the mailbox by shared pointer, not the plug-in, so it stays callable
    // after the plug-in is gone. choose runs on the answering thread before the post.
    return
        [mailbox = mailbox_, call, choose](const SystemAnswer<Value>& answer) { mailbox->post(call, choose(answer)); };
}

void WindowsHelloPlugin::deliver(std::uint64_t call, const ChannelAnswer& answer)
{
    const auto found = pending_.find(call);
    // A missing number means the call was already answered or dropped with pending_, so the answer
    // is discarded.
    if (found == pending_.end())
        return;
    const channels::MethodReply reply = found->second;
    pending_.erase(found);
    // Only the authenticate call frees the slot, letting the next authenticate start once this
    // reply goes out.
    if (call == confirmation_)
        confirmation_ = 0;
    answer.sendTo(reply);
}

std::uintptr_t WindowsHelloPlugin::nativeWindow() const
{
    // No view, or a view without a native window yet, gives 0. Checking handle first keeps winId
    // from creating one.
    if (!view_ || !view_->handle())
        return 0;
    return std::uintptr_t(view_->winId());
}

} // namespace bervasto::plugins
