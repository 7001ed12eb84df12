// Automation scripts checked line by line from arbitrary text (nothing is run).
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/automation/ScriptDriver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quiet();
    engine::ScriptDriver driver;
    driver.loadString(std::string(reinterpret_cast<const char*>(data), size));
    driver.check();
    return 0;
}
