// The one way the unit and end-to-end tests name the cases of a table:
//   INSTANTIATE_TEST_SUITE_P(Suite, Fixture, testing::ValuesIn(kCases), testcommon::CaseName());
// A case is named after its `name` member, or else its `what` member, keeping
// only letters, digits and '_' ("receipt of a reading" names the case
// receiptofareading). Each case struct also needs a PrintTo of its own beside
// it (found by argument-dependent lookup), so failure messages show its name,
// not its bytes.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace testcommon {

struct CaseName {
    template <class ParamInfo>
    std::string operator()(const ParamInfo& info) const {
        std::string_view text;
        if constexpr (requires { info.param.name; }) {
            text = info.param.name;
        } else {
            text = info.param.what;
        }
        std::string name;
        for (char c : text) {
            if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') name += c;
        }
        return name;
    }
};

}  // namespace testcommon
