// Splitting record lines into tokens at spaces, full stops, colons and commas.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pos {

// The tokens of `line`: runs of " .:," separate, leading ones are skipped, no
// empty token is made. The line end is not a delimiter and stays in the last
// token (or forms a token of its own after a delimiter).
std::vector<std::string> tokenize(std::string_view line);

}  // namespace pos
