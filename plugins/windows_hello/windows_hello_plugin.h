#pragma once

#include "bervasto/channels/method_channel.h"
#include "windows_hello/consent_verifier.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWindow>

#include <memory>
#include <unordered_map>

namespace bervasto::plugins {

namespace windows_hello {

// The answer a method gives for one answer of the system.
struct ChannelAnswer {
    bool ok = true;
    QVariant result; // when ok
    QString code; // when not ok
    QString message;

    static ChannelAnswer success(QVariant result) { return { true, std::move(result), {}, {} }; }
    static ChannelAnswer error(QString code, QString message)
    {
        return { false, {}, std::move(code), std::move(message) };
    }
    void sendTo(const channels::MethodReply& reply) const;
};

// isDeviceSupported: true only when the verifier can confirm the user now.
ChannelAnswer supportAnswer(const SystemAnswer<Availability>& answer);
// getEnrolledKinds: one kind whenever the verifier is available (the system does not say which
// credentials the user set up), none otherwise.
ChannelAnswer enrolledKindsAnswer(const SystemAnswer<Availability>& answer);
// authenticate: "success", "cancelled" or "failed" when the user answered the prompt; an error when
// the service refused or failed.
ChannelAnswer confirmationAnswer(const SystemAnswer<Verification>& answer);

} // namespace windows_hello

// Windows Hello: whether the device offers it, what is enrolled, and confirming the user. Where
// the platform has no Windows Hello, it is never supported and every confirmation is refused.
// The system answers on its own threads; the answers reach the channel on the UI thread, and a
// call still waiting when the plug-in goes away is answered "no_answer".
class WindowsHelloPlugin {
public:
    WindowsHelloPlugin(channels::BinaryMessenger& messenger, QWindow* view);
    WindowsHelloPlugin(
        channels::BinaryMessenger& messenger, QWindow* view, std::unique_ptr<windows_hello::ConsentVerifier> verifier);
    ~WindowsHelloPlugin();
    WindowsHelloPlugin(const WindowsHelloPlugin&) = delete;
    WindowsHelloPlugin& operator=(const WindowsHelloPlugin&) = delete;

private:
    struct Mailbox;

    void onCall(const channels::MethodCall& call, const channels::MethodReply& reply);
    std::uint64_t park(const channels::MethodReply& reply);
    template <typename Value>
    std::function<void(const windows_hello::SystemAnswer<Value>&)> answerTo(
        std::uint64_t call, windows_hello::ChannelAnswer (*choose)(const windows_hello::SystemAnswer<Value>&)) const;
    void deliver(std::uint64_t call, const windows_hello::ChannelAnswer& answer);
    std::uintptr_t nativeWindow() const;

    channels::MethodChannel channel_;
    QPointer<QWindow> view_;
    std::unique_ptr<windows_hello::ConsentVerifier> verifier_;
    std::unique_ptr<QObject> receiver_;
    std::shared_ptr<Mailbox> mailbox_;
    std::unordered_map<std::uint64_t, channels::MethodReply> pending_;
    std::uint64_t lastCall_ = 0;
    std::uint64_t confirmation_ = 0; // the call whose prompt is open, 0 for none
};

} // namespace bervasto::plugins
