#pragma once

#include "bervasto/base/errors.h"
#include "core/security/windows_hello_service.h"

#include <QCoro/QCoroTimer>
#include <QStringList>

#include <chrono>
#include <optional>

namespace bervasto::test {

// A Windows Hello service set by hand: what it answers, or a failure (as the channel or the
// device would give) for each call. `async` answers on a later event-loop turn.
class FakeWindowsHello final : public WindowsHelloService {
public:
    QCoro::Task<bool> isDeviceSupported() override
    {
        co_await pause();
        ++supportAsks;
        if (failSupported)
            throw AppException(QStringLiteral("channel closed"));
        co_return supported;
    }

    QCoro::Task<QStringList> enrolledKinds() override
    {
        co_await pause();
        ++kindAsks;
        if (failKinds)
            throw AppException(QStringLiteral("channel closed"));
        // A copy: QCoro moves from a non-const lvalue given to co_return.
        co_return QStringList(kinds);
    }

    QCoro::Task<Confirmation> confirmUser(QString reason) override
    {
        co_await pause();
        reasons << reason;
        if (failConfirm)
            throw std::runtime_error("not a project exception");
        co_return confirmation;
    }

    bool supported = true;
    QStringList kinds { QStringLiteral("fingerprint") };
    Confirmation confirmation = Confirmation::Success;
    bool failSupported = false;
    bool failKinds = false;
    bool failConfirm = false;
    bool async = false;
    int supportAsks = 0;
    int kindAsks = 0;
    QStringList reasons;

private:
    QCoro::Task<void> pause()
    {
        if (async)
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    }
};

} // namespace bervasto::test
