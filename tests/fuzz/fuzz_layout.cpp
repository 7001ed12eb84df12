// Layout files and their timelines built from arbitrary text: a malformed or hostile layout must
// give an empty or partial tree, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/layout/LayoutLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quiet();
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::LayoutLoader::createNodeFromString(text, "fuzz");
    engine::LayoutLoader::createTimelineFromString(text, "fuzz");
    fuzzsupport::drainPool();
    return 0;
}
