// The host's conversion of UTF-16 texts.

#include "host/windows/text.h"

#include <gtest/gtest.h>

namespace {

// The name becomes the test's suffix and the expected output is compared byte for byte.
struct Utf8Case {
    const char* name;
    const wchar_t* wide;
    std::string utf8;
};

class WideToUtf8Test : public ::testing::TestWithParam<Utf8Case> { };

TEST_P(WideToUtf8Test, Converts)
{
    EXPECT_EQ(bervasto::host::WideToUtf8(GetParam().wide), GetParam().utf8);
}

// Null, empty and both unpaired-surrogate inputs all expect an empty string, so a failed
// conversion yields no partial text.
INSTANTIATE_TEST_SUITE_P(Cases, WideToUtf8Test,
    ::testing::Values(Utf8Case { "null", nullptr, "" }, Utf8Case { "empty", L"", "" },
        Utf8Case { "ascii", L"abc", "abc" }, Utf8Case { "arabic", L"\u0645\u0633\u062d", "\xd9\x85\xd8\xb3\xd8\xad" },
        Utf8Case { "surrogate_pair", L"\xD83D\xDE00", "\xf0\x9f\x98\x80" },
        Utf8Case { "unpaired_high", L"a\xD800", "" }, Utf8Case { "unpaired_low", L"\xDC00z", "" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
