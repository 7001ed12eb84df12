// The user-default settings file read back from arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/base/FileUtils.h"
#include "engine/base/UserDefault.h"

// Overwrites one settings file in the scratch directory with each input and reads a text and a
// number back. The settings object outlives a single input, so reload() has to follow the write
// for the new bytes to be read.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quiet();
    static const bool placed = [] {
        engine::FileUtils::getInstance()->setWritablePath(fuzzsupport::scratch());
        return true;
    }();
    (void)placed;
    fuzzsupport::writeScratch("UserDefault.json", data, size);
    engine::UserDefault* settings = engine::UserDefault::getInstance();
    settings->reload();
    settings->getStringForKey("adsDate");
    settings->getIntegerForKey("adsCount", 0);
    return 0;
}
