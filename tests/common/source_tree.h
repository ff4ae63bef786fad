// The source tree of the build that made the test program, for the tests that
// read its files (the docs, the scripts, the core's headers).
//
// Not the compiler's __FILE__: ccache hands a test file's object to every
// clone that compiles the same file, and a __FILE__ in it names the clone
// that compiled it first, which may be gone or hold other files. The path is
// compiled into a file of its own, made in each build folder
// (tests/CMakeLists.txt), so it always names this clone.
#pragma once

#include <filesystem>

namespace testcommon {

std::filesystem::path sourceTree();

}  // namespace testcommon
