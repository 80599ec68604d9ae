#pragma once

// Shared pieces of the database tests: an application object, waiting for tasks and streams on
// a local event loop, real encrypted files in temporary folders, and sample records.

#include "core/db/app_database.h"
#include "core/db/open_database.h"
#include "support/run.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <variant>
#include <vector>

#include <ostream>

namespace bervasto {
inline void PrintTo(const SqlValue& value, std::ostream* os)
{
    *os << value.debugText().toStdString();
}
} // namespace bervasto

namespace bervasto::test {

// The columns every synced table starts with, as the schema writes them.
inline constexpr char kSyncColumns[]
    = "\"id\" TEXT NOT NULL, \"updated_at\" TEXT NOT NULL, \"device_id\" TEXT NOT NULL, "
      "\"is_deleted\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_deleted\" IN (0, 1)), "
      "\"is_starred\" INTEGER NOT NULL DEFAULT 0 CHECK (\"is_starred\" IN (0, 1)), ";

// Every emission of a stream: a value or an error message.
template <typename T> class Recorder {
public:
    struct Event {
        std::optional<T> value;
        QString error;
    };

    explicit Recorder(const Stream<T>& stream)
        : events_(std::make_shared<std::vector<Event>>())
    {
        auto events = events_;
        subscription_ = stream.listen(
            [events](const T& value) {
                events->push_back({ value, {} });
            },
            [events](const std::exception_ptr& error) {
                QString text;
                try {
                    std::rethrow_exception(error);
                } catch (const AppException& e) {
                    text = e.message();
                } catch (...) {
                    text = QStringLiteral("unknown error");
                }
                events->push_back({ std::nullopt, text.isEmpty() ? QStringLiteral("?") : text });
            });
    }

    const std::vector<Event>& events() const { return *events_; }
    size_t count() const { return events_->size(); }
    const Event& last() const { return events_->back(); }
    bool waitForCount(size_t count)
    {
        return spinUntil([&] { return events_->size() >= count; });
    }
    // Until the last value satisfies the condition.
    bool waitFor(const std::function<bool(const T&)>& condition)
    {
        return spinUntil(
            [&] { return !events_->empty() && events_->back().value && condition(*events_->back().value); });
    }
    void cancel() { subscription_.cancel(); }

private:
    std::shared_ptr<std::vector<Event>> events_;
    Subscription subscription_;
};

// A temporary folder with database files in it.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        ASSERT_TRUE(dir_.isValid());
    }

    QString file(const QString& name = QStringLiteral("test.db")) const { return dir_.filePath(name); }

    std::shared_ptr<AppDatabase> open(
        const QString& name = QStringLiteral("test.db"), const QString& key = QStringLiteral("test-key"))
    {
        return openAppDatabaseAt(file(name), key);
    }

    QTemporaryDir dir_;
};

// An announcement without its rowids, to compare by its tables and origin.
inline std::optional<TableUpdate> tablesOf(std::optional<TableUpdate> update)
{
    if (update)
        update->rowids.clear();
    return update;
}

inline QString stamp(qint64 millis, qint64 counter = 0, const QString& device = QStringLiteral("dev-a"))
{
    return QStringLiteral("%1:%2:%3").arg(millis).arg(counter).arg(device);
}

inline ClientsCompanion sampleClient(const QString& id, const QString& name = QStringLiteral("client"))
{
    return ClientsCompanion::insert({
        .id = id,
        .updatedAt = stamp(1000),
        .deviceId = QStringLiteral("dev-a"),
        .name = name,
        .type = ClientType::individual,
    });
}

inline CasesCompanion sampleCase(const QString& id, const QString& caseNumber = QStringLiteral("1"))
{
    return CasesCompanion::insert({
        .id = id,
        .updatedAt = stamp(1000),
        .deviceId = QStringLiteral("dev-a"),
        .caseNumber = caseNumber,
        .court = Court::partial,
        .caseType = CaseType::civil,
        .clientRole = ClientRole::plaintiff,
        .status = CaseStatus::underReview,
    });
}

} // namespace bervasto::test
