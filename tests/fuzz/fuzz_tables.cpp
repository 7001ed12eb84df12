// The configuration tables from arbitrary text: the first byte picks which table file the rest
// replaces; the other tables are the shipped ones. Loading must never crash or read past what
// the tables hold.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "FuzzSupport.h"
#include "configures/Configures.h"

namespace {

const char* const kTables[] = {
    "config_material.json",   "config_factory.json",     "config_resident.json",
    "config_app.json",        "config_pay.json",         "config_info.json",
    "config_stuff.json",      "config_achievement.json", "config_package.json",
    "config_warehouse.json",  "config_recruit.json",     "config_floor.json",
    "config_collection.json", "config_order.json",       "config_audio.json",
    "config_expand.json",     "config_system.json",
};

const std::map<std::string, std::string>& shipped() {
    static const std::map<std::string, std::string> tables = [] {
        std::string here = __FILE__;
        const std::string dir = here.substr(0, here.rfind('/')) + "/../../content/configures/";
        std::map<std::string, std::string> all;
        for (const char* name : kTables) {
            all[name] = fuzzsupport::readText(dir + name);
        }
        return all;
    }();
    return tables;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quiet();
    if (size == 0) {
        return 0;
    }
    const std::string replaced = kTables[data[0] % (sizeof kTables / sizeof kTables[0])];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    Configures::init([&](const std::string& path) {
        const std::string name = path.substr(path.rfind('/') + 1);
        if (name == replaced) {
            return text;
        }
        auto found = shipped().find(name);
        return found != shipped().end() ? found->second : std::string();
    });
    return 0;
}
