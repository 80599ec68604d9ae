#pragma once

// Shared pieces of the feature tests: a real encrypted database in a temporary folder, the shared
// Hlc over a fake clock, repositories over them, a provider container wired to the same parts,
// and waiting for streams and providers.

#include "core/di/container.h"
#include "core/providers/core_providers.h"
#include "db/db_test_support.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <concepts>
#include <memory>
#include <optional>
#include <ostream>

namespace bervasto {

// Readable failures for every record.
template <typename R>
requires requires(const R& r)
{
    r.copyWith({});
    r.toString();
}
void PrintTo(const R& record, std::ostream* os)
{
    *os << record.toString().toStdString();
}

} // namespace bervasto

namespace bervasto::test {

inline const QString kDevice = QStringLiteral("device-7f3a");
inline constexpr qint64 kStartMillis = 1'700'000'000'000;

// Whole seconds in local time: the unit the database keeps.
inline QDateTime localTime(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
}

inline bool isUuidV4(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    return pattern.match(text).hasMatch();
}

// The first value a stream gives (fails the test on an error or a time-out).
template <typename T> T firstValue(const Stream<T>& stream)
{
    Recorder<T> recorder(stream);
    if (!recorder.waitForCount(1))
        throw std::runtime_error("the stream gave nothing");
    if (!recorder.last().value)
        throw std::runtime_error(("the stream failed: " + recorder.last().error).toStdString());
    return *recorder.last().value;
}

// The error text a stream's first event carries, or "" when it gives a value.
template <typename T> QString firstError(const Stream<T>& stream)
{
    Recorder<T> recorder(stream);
    if (!recorder.waitForCount(1))
        return QStringLiteral("<nothing>");
    return recorder.last().error;
}

class FeatureTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        database = open();
        clock = std::make_shared<FakeClock>(kStartMillis);
        hlc = std::make_shared<Hlc>(clock, kDevice);
    }

    template <typename Repo> std::shared_ptr<Repo> make() const
    {
        return std::make_shared<Repo>(database, hlc, kDevice);
    }

    template <TableClass T> std::optional<typename T::Row> rowOf(const T& table, const QString& id) const
    {
        return await(database->select(table).where(table.id.equals(id)).getSingleOrNull());
    }
    template <TableClass T> qsizetype rowCount(const T& table) const
    {
        return await(database->select(table).get()).size();
    }

    // A statement as a peer's rows arrive: announced as a remote write.
    void direct(const QString& sql, const QList<SqlValue>& args = {}) const
    {
        await(database->directStatement(sql, args));
    }

    std::shared_ptr<AppDatabase> database;
    std::shared_ptr<FakeClock> clock;
    std::shared_ptr<Hlc> hlc;
};

// A container wired as start-up wires it, over the fixture's database and clock.
class ProviderTest : public FeatureTest {
protected:
    void SetUp() override
    {
        FeatureTest::SetUp();
        container = std::make_unique<di::ProviderContainer>();
        container->overrideWithValue(appDatabaseProvider, database);
        container->overrideWithValue(deviceIdProvider, kDevice);
        container->overrideWith(
            clockProvider, [clock = clock](di::Ref) -> std::shared_ptr<const Clock> { return clock; });
    }
    void TearDown() override { container.reset(); }

    // Reads the provider until it has settled; its value (fails on an error).
    template <typename P> auto settled(const P& provider)
    {
        if constexpr (!requires { container->read(provider).loading; })
            return container->read(provider); // a notifier's state
        else {
            if (!spinUntil([&] { return !container->read(provider).loading; }))
                throw std::runtime_error("the provider did not settle");
            auto state = container->read(provider);
            if (state.error)
                std::rethrow_exception(state.error);
            return *state.value;
        }
    }

    std::unique_ptr<di::ProviderContainer> container;
};

} // namespace bervasto::test
