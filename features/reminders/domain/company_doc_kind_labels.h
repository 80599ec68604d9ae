#pragma once

#include "core/db/enums.h"

#include <QString>

namespace bervasto {

// The name of a company paper's kind in a reminder: "السجل التجاري", "البطاقة الضريبية", ...
QString reminderKindLabel(CompanyDocKind kind);

} // namespace bervasto
