// Compiled into every test executable (not into the support library, whose unreferenced objects
// the linker would leave out): a misuse of the engine fails the test that caused it.

#include <gtest/gtest.h>

#include "Misuse.h"

namespace testsupport {

void failOnMisuse(const std::string& line) {
    ADD_FAILURE() << line;
}

namespace {

const bool installed = [] {
    engine::setMisuseHandler(failOnMisuse);
    return true;
}();

}  // namespace

}  // namespace testsupport
