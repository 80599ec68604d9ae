#pragma once

// Command-line and text conversion of the host.

#include <string>
#include <vector>

namespace bervasto::host {

// UTF-8 of a UTF-16 text; "" for null and for text that is not valid UTF-16 (an unpaired
// surrogate), rather than a replacement character.
std::string WideToUtf8(const wchar_t* text);

// The process's command-line arguments without the program path, as UTF-8; an argument that cannot
// be converted stays in its place as "".
std::vector<std::string> CollectArguments();

} // namespace bervasto::host
