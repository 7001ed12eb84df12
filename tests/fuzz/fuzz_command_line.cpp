// The command line of the host and of the game from arbitrary flags (one a line).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/GameOptions.h"
#include "component/core/LaunchOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quiet();
    std::vector<std::string> flags(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            flags.emplace_back();
        } else {
            flags.back().push_back(static_cast<char>(data[i]));
        }
    }
    std::vector<std::string> errors;
    QN::LaunchOptions::parse(flags, &errors);
    GameOptions::parse(flags, &errors);
    return 0;
}
