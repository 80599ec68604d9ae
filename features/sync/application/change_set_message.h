#pragma once

// The envelope of a "changeset" message, shared by the engine that writes exports and the link
// that frames them. Header only, with no dependencies, so the fuzz target builds it too.

namespace bervasto::lan {

// The body of a "changeset" message is this prefix, the change set's JSON text, and this suffix.
inline constexpr char kChangeSetPrefix[] = "{\"type\":\"changeset\",\"data\":";
inline constexpr char kChangeSetSuffix[] = "}";

} // namespace bervasto::lan
