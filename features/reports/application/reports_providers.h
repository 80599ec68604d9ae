#pragma once

#include "core/di/provider.h"

namespace bervasto {

struct ReportSummary;

// The office's figures from the six live lists and the clock, gathered anew whenever one of them
// changes. A list still loading counts as empty, a failed one as the last list it delivered.
extern const di::Provider<ReportSummary> reportSummaryProvider;

} // namespace bervasto
