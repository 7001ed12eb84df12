// Saving and loading a large tower (60 floors, 60 residents, 6 orders, 50 goods in stock)
// through the models, next to RapidJSON writing and parsing the very same document: the pairs
// give the cost of the models over the plain work of the format. The DES step on the file's
// bytes is the same on both sides and is measured in bench_crypto.
// The catch-up of a 30-day absence with every factory's queue full shows that offline progress
// costs the jobs it completes, not the seconds away.
#include "BenchSupport.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "SourceTree.h"
#include "configures/Configures.h"
#include "core/GameClock.h"
#include "core/NotificationManager.h"
#include "core/TimerManager.h"
#include "engine/base/Log.h"
#include "models/BaseFloorInfo.h"
#include "models/BuildingInfo.h"
#include "models/FactoryInfo.h"
#include "models/Models.h"
#include "models/UserInfo.h"

namespace {

constexpr long long kNow = 1700000000LL;

std::string readText(const std::string& path) {
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
            text.append(buffer, n);
        }
        std::fclose(file);
    }
    return text;
}

bool loadTables() {
    static const bool loaded = [] {
        const std::string tables = testsupport::sourceDir() + "content/configures/";
        engine::setLogSink([](const std::string&) {});
        setGameClock([] { return kNow; });
        return Configures::init([&tables](const std::string& path) {
                   return readText(tables + path.substr(path.rfind('/') + 1));
               }) == 0;
    }();
    return loaded;
}

void floorJson(std::ostringstream& out, unsigned number, unsigned key) {
    out << R"({"number":)" << number << R"(,"left_time":0,"activated":true,"key":)" << key;
}

// The large tower as a save text: 4 halls of 15 beds, 50 factories with a worker each, the
// collection room and 5 rough floors; 6 orders; 50 goods in stock. `away` seconds since the save.
std::string largeStateText(long long away) {
    std::vector<unsigned> kinds;
    for (const auto& entry : *Configures::residents) {
        if (kinds.size() < 60)
            kinds.push_back(entry.first);
    }
    std::ostringstream residents;
    std::ostringstream floors;
    unsigned number = 1;
    for (unsigned hall = 0; hall < 4; ++hall) {
        if (hall > 0)
            floors << ',';
        floorJson(floors, number, 10001);
        floors << R"(,"bed":[)";
        for (unsigned bed = 0; bed < 15; ++bed) {
            const unsigned index = hall * 15 + bed;
            if (index >= kinds.size())
                break;
            const unsigned key = kinds[index];
            const unsigned factory = index < 50 ? 5 + index : 0;
            residents << (index > 0 ? "," : "") << '"' << key << R"(":{"id":)" << key
                      << R"(,"factory":)" << factory << R"(,"work":0,"hall":)" << number
                      << R"(,"bed":)" << bed << '}';
            floors << (bed > 0 ? "," : "") << R"({"id":)" << key << R"(,"state":0})";
        }
        floors << "]}";
        ++number;
    }
    for (unsigned i = 0; i < 50; ++i) {
        floors << ',';
        floorJson(floors, number++, 11001 + i % 22);
        floors << R"(,"worker":[)" << (i < kinds.size() ? kinds[i] : 0) << "]}";
    }
    floors << ',';
    floorJson(floors, number++, 12001);
    floors << '}';
    while (number <= 60) {
        floors << ',';
        floorJson(floors, number++, 13001);
        floors << '}';
    }
    std::ostringstream goods;
    unsigned stocked = 0;
    for (const auto& entry : *Configures::goods) {
        if (entry.first == Configures::getBasicGoods()->id)
            continue;
        if (stocked == 50)
            break;
        goods << (stocked > 0 ? "," : "") << '"' << entry.first << "\":" << (10 + stocked);
        ++stocked;
    }
    std::ostringstream orders;
    for (int i = 0; i < 6; ++i) {
        orders << (i > 0 ? "," : "") << R"({"state":)" << i % 4 << R"(,"leftTime":)"
               << (i % 4 == 0 ? 300 : 0)
               << R"(,"nameKey":1,"goods":{"102":2,"103":1},"type":0,"sendLeftTime":)"
               << (i % 4 == 2 ? 200 : 0) << R"(,"coin":)" << 8 + i << '}';
    }
    std::ostringstream text;
    text << R"({"app":{"effectAudio":true,"bgAudio":true},"user":{"goods":{)" << goods.str()
         << R"(},"coin":123456,"diamond":400,"letter":30,"bagLevel":5,"warehouseLevel":4,)"
         << R"("basicallyGoodsCount":120.5,"guideFinish":true,"giftNumber":1,"leftTime":)"
         << kNow - away << R"(},"building":{"resident":{)" << residents.str() << R"(},"floor":[)"
         << floors.str() << R"(]},"order":{"generated":[)" << orders.str() << "]}}";
    return text.str();
}

// Loads the large tower and queues a job on the first line of every factory (until full when
// `fill` is set).
void loadLargeState(long long away, bool fill) {
    rapidjson::Document document;
    const std::string text = largeStateText(away);
    document.Parse(text.c_str(), text.size());
    Models::initWithDocument(document);
    for (BaseFloorInfo* floor : Models::building->getFloors()) {
        if (floor->getType() != FloorTypeFactory)
            continue;
        auto* factory = static_cast<FactoryInfo*>(floor);
        const std::size_t jobs = fill ? factory->getGridSize() + 1 : 2;
        for (std::size_t i = 0; i < jobs; ++i)
            factory->addToStockList(0);
    }
}

// Frees the models and what they registered, as between two loads.
void freeModels() {
    Models::clear();
    TimerManager::getInstance()->resetForTest();
    NotificationManager::getInstance()->reset();
}

// The save text of the large tower, its models freed again; empty when the tables are missing.
std::string largeTowerText() {
    if (!loadTables())
        return {};
    loadLargeState(0, false);
    std::string text = Models::buildSaveText();
    freeModels();
    return text;
}

// Building the save text of the large tower through the models (every model's getJsonValue,
// then the compact writer): the file's bytes before the cipher, which both sides share.
void BM_SaveText(benchmark::State& state) {
    if (!loadTables())
        return state.SkipWithError("tables");
    loadLargeState(0, false);
    if (Models::building->getFloors().size() != 60 ||
        Models::building->getResidentMap().size() != 60 || Models::user->getGoods().size() != 50) {
        return state.SkipWithError("the large state did not load whole");
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = Models::buildSaveText();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["text_bytes"] = static_cast<double>(bytes);
    freeModels();
}
BENCHMARK(BM_SaveText)->Apply(bench::quick);

// The very same text written by RapidJSON's compact writer from a ready document.
void BM_SaveTextWriter(benchmark::State& state) {
    const std::string text = largeTowerText();
    if (text.empty())
        return state.SkipWithError("tables");
    rapidjson::Document document;
    document.Parse(text.c_str(), text.size());
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        std::string out(buffer.GetString(), buffer.GetSize());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_SaveTextWriter)->Apply(bench::quick);

// Reads `text` into the models the way a save file is read once deciphered: the game's parse
// (iterative, with its nesting limit) and every model's initWithJson.
bool readModels(const std::string& text) {
    rapidjson::Document document;
    if (!Models::parseSaveText(text, document))
        return false;
    Models::initWithDocument(document);
    return true;
}

void BM_LoadText(benchmark::State& state) {
    const std::string text = largeTowerText();
    if (text.empty())
        return state.SkipWithError("tables");
    for (auto _ : state) {
        if (!readModels(text))
            return state.SkipWithError("the save text does not parse");
        benchmark::DoNotOptimize(Models::building);
        state.PauseTiming();
        freeModels();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadText)->Apply(bench::quick);

// The same text parsed by RapidJSON into a document with the same flags as the game's reader
// (iterative), and nothing more, on a heap left as the load's own loop leaves it: before each
// timed parse the models of the same tower are read and freed again, untimed, as BM_LoadText
// frees them between its rounds. Freeing hundreds of small model objects leaves the allocator
// work to do at the next large request, which in both loops is the parse's first block of the
// document; without this the parse inside BM_LoadText paid for it and the same parse here did
// not. With `quietHeap` nothing is freed between rounds (shown beside the fair pair).
void parseAlone(benchmark::State& state, bool quietHeap) {
    const std::string text = largeTowerText();
    if (text.empty())
        return state.SkipWithError("tables");
    for (auto _ : state) {
        rapidjson::Document document;
        document.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
        benchmark::DoNotOptimize(document.IsObject());
        if (quietHeap)
            continue;
        state.PauseTiming();
        if (!readModels(text))
            return state.SkipWithError("the save text does not parse");
        freeModels();
        state.ResumeTiming();
    }
}

void BM_LoadTextParse(benchmark::State& state) {
    parseAlone(state, false);
}
BENCHMARK(BM_LoadTextParse)->Apply(bench::quick);

void BM_LoadTextParseQuietHeap(benchmark::State& state) {
    parseAlone(state, true);
}
BENCHMARK(BM_LoadTextParseQuietHeap)->Apply(bench::quick);

// An absence of state.range(0) days with every factory's waiting grid full: the whole catch-up
// of the building. The units made are counted, so the time per completed job can be read off.
void BM_CatchUpDays(benchmark::State& state) {
    if (!loadTables())
        return state.SkipWithError("tables");
    double units = 0;
    for (auto _ : state) {
        state.PauseTiming();
        loadLargeState(0, true);
        state.ResumeTiming();
        Models::building->updateFloorsWithLeftTime(state.range(0) * 86400L);
        state.PauseTiming();
        units = 0;
        for (BaseFloorInfo* floor : Models::building->getFloors()) {
            if (floor->getType() == FloorTypeFactory) {
                units +=
                    static_cast<double>(static_cast<FactoryInfo*>(floor)->getStockedGoods().size());
            }
        }
        freeModels();
        state.ResumeTiming();
    }
    state.counters["units_made"] = units;
}
BENCHMARK(BM_CatchUpDays)
    ->Arg(1)
    ->Arg(30)
    ->Arg(365)
    ->Unit(benchmark::kMicrosecond)
    ->Apply(bench::quick);

[[maybe_unused]] const bool kRatios =
    bench::compare("save text (models / RapidJSON writer, same document)", "BM_SaveText",
                   "BM_SaveTextWriter", 2.0) &&
    bench::compare("load (parse + models / RapidJSON parse, same text)", "BM_LoadText",
                   "BM_LoadTextParse", 1.5) &&
    bench::compare("load against the parse on a heap with nothing freed", "BM_LoadText",
                   "BM_LoadTextParseQuietHeap", 0);

}  // namespace
