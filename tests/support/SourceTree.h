#pragma once

#include <string>

namespace testsupport {

// The repository's top folder, ending with "/": where tests find the sources of the content and
// the layouts, whichever folder includes them.
inline std::string sourceDir() {
    return BZ_SOURCE_DIR "/";
}

// The build's top folder, ending with "/": where tests find the launcher (bin/bazaarium), the
// tools and the generated resource tree.
inline std::string buildDir() {
    return BZ_BINARY_DIR "/";
}

}  // namespace testsupport
