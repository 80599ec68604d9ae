#pragma once

// The main of a namespace probe: checks the argument count, runs `run(args, code)` on the event
// loop and exits with the code it set (1 unless it says otherwise).

#include <QCoreApplication>
#include <QStringList>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <cstdio>

namespace bervasto::test {

// One line of tab-separated fields on standard output, flushed at once for the test reading it.
inline void printFields(const QStringList& fields)
{
    std::fputs((fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

inline int runProbe(
    int argc, char** argv, qsizetype argumentCount, const char* usage, QCoro::Task<void> (*run)(QStringList, int&))
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != argumentCount) {
        std::fputs(usage, stderr);
        return 2;
    }
    int code = 1;
    QTimer::singleShot(0, &app, [&]() {
        [](QStringList args, int& code, QCoro::Task<void> (*run)(QStringList, int&)) -> QCoro::Task<void> {
            auto task = run(std::move(args), code);
            co_await task;
            QCoreApplication::quit();
        }(args, code, run);
    });
    app.exec();
    return code;
}

} // namespace bervasto::test
