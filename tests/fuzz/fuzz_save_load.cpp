// The save-file load path on arbitrary input: the bytes are taken as the deciphered save text
// (and, when they decipher, as an enciphered file too), loaded into the four models, caught up
// over a long absence, saved again and freed. A damaged save must never crash the game.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include <rapidjson/document.h>

#include "FuzzSupport.h"
#include "configures/Configures.h"
#include "core/GameClock.h"
#include "core/TimerManager.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"
#include "models/BuildingInfo.h"
#include "models/Models.h"
#include "models/OrderFactoryInfo.h"
#include "models/UserInfo.h"

namespace {

bool setUp() {
    std::string here = __FILE__;
    const std::string tables = here.substr(0, here.rfind('/')) + "/../../content/configures/";
    engine::setLogSink([](const std::string&) {});
    setGameClock([] { return 1700000000LL; });
    return Configures::init([&tables](const std::string& path) {
               return fuzzsupport::readText(tables + path.substr(path.rfind('/') + 1));
           }) == 0;
}

void loadOne(const std::string& text) {
    // The load's own parse: iterative, with the depth limit.
    rapidjson::Document document;
    if (!engine::json::parse(document, text)) {
        return;
    }
    Models::initWithDocument(document);
    Models::building->updateFloorsWithLeftTime(30L * 86400);
    Models::order->updateOrderWithLeftTime(30L * 86400);
    for (int i = 0; i < 25; ++i) {
        TimerManager::getInstance()->onTimer(0.1f);
    }
    const std::string saved = Models::buildSaveText();
    Models::clear();
    TimerManager::getInstance()->resetForTest();
    (void)saved;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = setUp();
    if (!ready) {
        return 0;
    }
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    loadOne(bytes);
    std::string text;
    if (Models::decipherSave(bytes, text)) {
        loadOne(text);
    }
    return 0;
}
