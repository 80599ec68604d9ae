#pragma once

#include <cctype>
#include <string>

namespace bervasto::test {

// Names parameterised cases by their `label`, as GoogleTest wants names: letters, digits, "_".
struct ByLabel {
    template <typename Info> std::string operator()(const Info& info) const
    {
        std::string name = info.param.label;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    }
};

} // namespace bervasto::test
