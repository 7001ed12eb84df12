#pragma once

#include <string>

namespace testsupport {

// The repository's top folder, ending with "/": where tests find the sources of the content and
// the layouts, whichever folder includes them.
inline std::string sourceDir() {
    return BZ_SOURCE_DIR "/";
}

}  // namespace testsupport
