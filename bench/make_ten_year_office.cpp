// Makes the ten-year office in the benchmarks' cache (or finds it there) and prints its path:
// make_ten_year_office [FRACTION] [legacy]
#include "ten_year_office.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    const QCoreApplication app(argc, argv);
    using namespace bervasto::bench;
    const QStringList args = QCoreApplication::arguments();
    // Without an argument the fraction comes from tenYearFraction(); a first argument that is not
    // a number reads as 0, which the check below turns into 1.0.
    const double fraction = args.size() > 1 ? args[1].toDouble() : tenYearFraction();
    // Only the exact word "legacy" as the second argument picks the legacy layout; any other
    // second argument, or none, gives the pointer-map layout.
    const OfficeLayout layout
        = args.size() > 2 && args[2] == QStringLiteral("legacy") ? OfficeLayout::legacy : OfficeLayout::pointerMap;
    try {
        const auto start = std::chrono::steady_clock::now();
        // A fraction outside (0, 1], such as 0 from an unreadable argument or 2.5, builds the
        // whole office at 1.0.
        const TenYearOffice office = tenYearOffice(fraction > 0 && fraction <= 1 ? fraction : 1.0, layout);
        // The path goes alone on the first line of standard output so a script can take it, then
        // the row count and the elapsed seconds.
        std::printf("%s\n%lld rows in %.1f s\n", qPrintable(office.path), static_cast<long long>(office.counts.rows()),
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    } catch (const std::exception& e) {
        // Failures go to standard error with exit status 1, leaving standard output empty.
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
