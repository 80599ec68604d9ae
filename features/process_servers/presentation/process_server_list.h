#pragma once

#include "features/process_servers/domain/process_server.h"

#include <QString>

namespace bervasto {

// The first user-perceived character of the trimmed name (a letter with its marks, a whole emoji
// sequence), "؟" for a blank name.
QString graphemeInitial(const QString& name);
// The court's label, the area and the document type that are there, joined by " • "; "" for none.
QString processServerSubtitle(const ProcessServer& server);

} // namespace bervasto
