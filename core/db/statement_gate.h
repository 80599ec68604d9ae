#pragma once

#include "core/db/app_database.h"

#include <QString>

#include <atomic>
#include <future>
#include <memory>

namespace bervasto {

// A gate at the head of a database worker's queue: the statements issued behind it wait, in
// their order and without the file being opened (no key derivation, no reads), until it is
// released. Release is idempotent and may come from any thread; a gate released by nobody opens
// when it ends, so no statement waits past it.
class StatementGate {
public:
    StatementGate();
    ~StatementGate();
    StatementGate(const StatementGate&) = delete;
    StatementGate& operator=(const StatementGate&) = delete;

    void release();
    bool released() const { return released_.load(); }
    // Ready once released: what the worker waits on.
    std::shared_future<void> opened() const { return opened_; }

private:
    std::promise<void> promise_;
    std::shared_future<void> opened_;
    std::atomic<bool> released_ { false };
};

// The device's database as openAppDatabaseAt opens it, its statements held behind the gate; the
// database's end releases the gate. The report hears of a one-time conversion at its opening.
std::shared_ptr<AppDatabase> openAppDatabaseBehind(const std::shared_ptr<StatementGate>& gate, const QString& path,
    const QString& key, ConversionReport conversionReport = {});

} // namespace bervasto
