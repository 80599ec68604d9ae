#pragma once

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <functional>

namespace bervasto::bench {

// The main of a Google Benchmark program that needs a Qt event loop; `beforeExit` lets go of what
// the benchmarks kept while the application still exists.
inline int runBenchmarks(int argc, char** argv, const std::function<void()>& beforeExit = {})
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (beforeExit)
        beforeExit();
    benchmark::Shutdown();
    return 0;
}

} // namespace bervasto::bench
