/*
 * Validates a folder of JSON game tables and turns the same tables into enciphered files. The
 * checking path loads the tables through Configures once per payment channel, then cross-checks
 * the loaded maps and finally feeds the starting state to Models, collecting one text line per
 * fault. Those loaded tables, the models and the log sink are global state, so loading has to come
 * before the cross-checks, and two checks must not overlap. The building path is separate: it
 * tests only JSON syntax, enciphers each source and swaps it into the output folder. A matching
 * reader deciphers one such file again with the same key.
 */
#include "ContentCheck.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "component/core/Settings.h"
#include "component/crypto/AESCrypto.h"
#include "configures/Configures.h"
#include "engine/base/Log.h"
#include "models/BuildingInfo.h"
#include "models/Models.h"
#include "models/OrderFactoryInfo.h"
#include "models/UserInfo.h"

namespace content {

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file, so callers notice
// a missing table only when parsing or a later check fails.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The attribute lets the compiler match arguments against the format. Output longer than 511
// characters is cut, since vsnprintf keeps the last byte of the buffer for the terminator.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* format, ...) {
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// The printf conversion letters of a text, "%%" skipped, 'i' read as 'd'.
std::string conversions(const std::string& text) {
    // "%d/%02i %5.1f%%" gives "ddf": the flags, widths, precisions and length letters are passed
    // over, 'i' becomes 'd', and the escaped percent adds nothing. Order is kept, because the
    // arguments of a printf call are matched by position.
    std::string letters;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            continue;
        }
        ++i;
        if (i < text.size() && text[i] == '%') {
            continue;
        }
        while (i < text.size() && std::strchr("-+ #0123456789.hlLzjt", text[i]) != nullptr) {
            ++i;
        }
        // A text that ends inside a conversion, such as a lone trailing '%', adds no letter.
        if (i < text.size()) {
            letters.push_back(text[i] == 'i' ? 'd' : text[i]);
        }
    }
    return letters;
}

// Made for a single run: faults_ is never emptied, so a second run() on the same object would
// repeat the earlier lines.
class Checker {
  public:
    explicit Checker(const fs::path& dir) : dir_(dir / "configures") {}

    // The checks after loading dereference the Configures tables without testing the pointers, so
    // a failed load ends the run with just the faults found until then.
    std::vector<std::string> run() {
        if (!loadEveryChannel()) {
            return faults_;
        }
        checkFixedFloors();
        checkBuildingLevels();
        checkRecipes();
        checkReductions();
        checkTexts();
        checkIdentifierLists();
        checkSettings();
        checkExpansions();
        checkDefaultState();
        return faults_;
    }

  private:
    void fault(std::string line) { faults_.push_back(std::move(line)); }

    // The folder is captured by value, so the reader does not depend on this object's lifetime.
    // Only the file name of the requested path is used: a request for "a/b/config_pay.json" reads
    // config_pay.json from the source folder.
    Configures::Reader reader() const {
        return [dir = dir_](const std::string& path) {
            return readText(dir / fs::path(path).filename());
        };
    }

    // Loads the tables once per payment channel of the pay table, so that every channel's
    // default pack is looked up; loading failures are reported with the loader's own line.
    bool loadEveryChannel() {
        rapidjson::Document pay;
        // An unreadable or malformed pay table leaves the document a non-object, so no channel is
        // collected and each required one below is reported.
        pay.Parse(readText(dir_ / "config_pay.json").c_str());
        std::vector<std::string> channels;
        if (pay.IsObject()) {
            for (auto it = pay.MemberBegin(); it != pay.MemberEnd(); ++it) {
                channels.emplace_back(it->name.GetString());
            }
        }
        // A required channel that is absent is only reported; it is not added to the list, so no
        // load is tried for it.
        for (const char* required :
             {"dev", "google", "ios", "dianxin", "dianxin_mi", "vivo", "jinli"}) {
            if (std::find(channels.begin(), channels.end(), required) == channels.end()) {
                fault(formatted("config_pay.json: no member for the channel \"%s\"", required));
            }
        }
        // The empty channel goes last on purpose of order: the final load is the one that stays in
        // Configures, so the later checks see the tables as loaded with no channel set.
        channels.emplace_back("");
        bool loaded = true;
        for (const std::string& channel : channels) {
            // While the sink is set, each line the loader logs becomes a fault, even if init
            // returns 0. The sink holds a pointer to this object, so it is removed directly after
            // the load.
            engine::setLogSink([this](const std::string& line) { fault(line); });
            Configures::setPayChannel(channel);
            const int result = Configures::init(reader());
            engine::setLogSink({});
            // The first failing channel ends the loop. The empty channel is then not reached, and
            // run() skips the cross-checks.
            if (result != 0) {
                loaded = false;
                break;
            }
            // One pass is enough to report broken tables; doing it for each channel would repeat
            // the same lines.
            if (channel.empty()) {
                checkEveryTableRead();
            }
        }
        // Resets the global channel after a break as well, so that the last one tried does not
        // stay selected.
        Configures::setPayChannel("");
        return loaded;
    }

    // Every table the loader lists must be a readable JSON object.
    void checkEveryTableRead() {
        // Goes by the list the loader left behind in its latest init, so it has to run before
        // another load replaces that list.
        const std::vector<std::string>& broken = Configures::brokenTables();
        for (const Configures::TableInfo& table : Configures::tables()) {
            if (std::find(broken.begin(), broken.end(), table.file) != broken.end()) {
                fault(formatted("%s: the %s table cannot be read as a JSON object", table.file,
                                table.name));
            }
        }
    }

    // Looks for three exact floor keys, then checks each factory floor (type 11) by itself and
    // against the factory before it.
    void checkFixedFloors() {
        for (unsigned key : {10001u, 12001u, 13001u}) {
            if (Configures::floors->count(key) == 0) {
                fault(formatted("config_factory.json: floor %u is missing", key));
            }
        }
        // upper_bound gives the smallest key above 12000. With 12001 present that is the one
        // found; with it absent and 13001 next, this adds a second fault to the missing-floor
        // line.
        auto room = Configures::floors->upper_bound(12000);
        if (room != Configures::floors->end() && room->first != 12001) {
            fault("config_factory.json: the first floor above 12000 must be 12001");
        }
        // Holds the first unlock count of the previous factory. For needs of 0, 2, 1 the third
        // factory is reported, and the next one is then compared with 1, not 2. A factory without
        // "build_unlock" is skipped and leaves the value alone.
        unsigned previousNeed = 0;
        for (const auto& [key, floor] : *Configures::floors) {
            if (floor.type != 11) {
                continue;
            }
            if (floor.buildUnlock.empty()) {
                fault(formatted("config_factory.json: factory %u has no \"build_unlock\"", key));
                continue;
            }
            // Each entry of buildUnlock stands for one floor that can be built and needs a price;
            // surplus prices are accepted.
            if (floor.cost.size() < floor.buildUnlock.size()) {
                fault(
                    formatted("config_factory.json: factory %u has fewer prices than floors", key));
            }
            if (floor.order.empty() || floor.order.size() > 4) {
                fault(formatted("config_factory.json: factory %u makes %zu goods (1 to 4)", key,
                                floor.order.size()));
            }
            // The choice list unlocks from the top and stops at the first locked entry.
            if (floor.buildUnlock[0] < previousNeed) {
                fault(
                    formatted("config_factory.json: factory %u needs fewer shops than the "
                              "factory before it",
                              key));
            }
            previousNeed = floor.buildUnlock[0];
        }
    }

    // Largest count of hall and factory floors the tower can reach.
    unsigned reachableHallAndFactories() const {
        // A hall counts as at least one floor even with an empty unlock list, while a factory
        // counts exactly its entries. One hall with no entries and two factories of three give 7.
        unsigned halls = 0;
        unsigned factories = 0;
        for (const auto& [key, floor] : *Configures::floors) {
            if (floor.type == 10) {
                halls += std::max<unsigned>(1, static_cast<unsigned>(floor.buildUnlock.size()));
            } else if (floor.type == 11) {
                factories += static_cast<unsigned>(floor.buildUnlock.size());
            }
        }
        // The expansions cap the result: with 7 floors wanted and expansions adding 5 in total,
        // the answer is 5. A negative sum is raised to 0 before the cast, as it would otherwise
        // wrap to a huge unsigned number.
        long floors = 0;
        for (const auto& [key, e] : *Configures::expand) {
            floors += e.expandCount;
        }
        return std::min<unsigned>(halls + factories, static_cast<unsigned>(std::max(0L, floors)));
    }

    void checkBuildingLevels() {
        // Levels must run without a gap from 1 to this reach. Levels above it are not looked at,
        // and a reach of 0 checks none.
        const unsigned reach = reachableHallAndFactories();
        for (unsigned n = 1; n <= reach; ++n) {
            auto it = Configures::building->find(n);
            if (it == Configures::building->end()) {
                fault(formatted("config_floor.json: no building level %u, which the tower reaches",
                                n));
                continue;
            }
            const BuildingConfigure& b = it->second;
            // The map key and the row's own "num" have to agree, because either may be used to
            // name the level.
            if (b.num != static_cast<int>(n)) {
                fault(formatted("config_floor.json: level %u has \"num\" %d", n, b.num));
            }
            if (b.orderTypeP.size() != 4 || b.stuffP.size() != 3) {
                fault(
                    formatted("config_floor.json: level %u needs 4 order odds and 3 drop odds", n));
            }
            if (b.orderGoodsTypeMax < 1) {
                fault(formatted("config_floor.json: level %u allows no goods in an order", n));
            }
        }
    }

    // The earliest count of activated factories at which a goods can be made: its own unlock,
    // and a factory that makes it must be buildable by then.
    std::map<unsigned, unsigned> availability() const {
        // Goods that no factory with an unlock list makes get no entry, unless they are the basic
        // goods; checkRecipes relies on that absence.
        std::map<unsigned, unsigned> when;
        const GoodsConfigure* basic = Configures::getBasicGoods();
        for (const auto& [key, floor] : *Configures::floors) {
            if (floor.type != 11 || floor.buildUnlock.empty()) {
                continue;
            }
            for (const GoodsConfigure* g : floor.order) {
                // Both conditions must hold, so the later one counts. Goods with unlock 2 in a
                // factory whose first unlock is 4 give max(3, 5) = 5.
                const unsigned at = std::max<unsigned>(static_cast<unsigned>(g->unlock) + 1,
                                                       floor.buildUnlock[0] + 1);
                // If several factories make the same goods, the earliest wins: a second factory
                // with first unlock 1 gives max(3, 2) = 3, which replaces the 5.
                auto [it, inserted] = when.emplace(g->id, at);
                if (!inserted) {
                    it->second = std::min(it->second, at);
                }
            }
        }
        // The basic goods are entered last so that 0 overrides whatever a factory gave them; as an
        // input they can then never come too late.
        if (basic != nullptr) {
            when[basic->id] = 0;
        }
        return when;
    }

    // Compares each recipe with the availability map: an input must be obtainable no later than
    // the goods made from it.
    void checkRecipes() {
        const auto when = availability();
        for (const auto& [key, g] : *Configures::goods) {
            if (g.id != key) {
                fault(formatted("config_material.json: goods %u has \"id\" %u", key, g.id));
            }
            if (g.min < 1 || g.max < g.min) {
                fault(formatted("config_material.json: goods %u has order sizes %d to %d", key,
                                g.min, g.max));
            }
            // Goods without a maker have no moment to compare their inputs with, so their recipe
            // is left unchecked.
            auto made = when.find(key);
            if (made == when.end()) {
                fault(formatted("config_material.json: no factory makes goods %u", key));
                continue;
            }
            // The tests go from the most basic to the most specific, and an input gets at most one
            // fault. Equal counts pass: goods from 3 shops may use an input from 3 but not from 5.
            // An input that exists but that nobody makes is also reported as coming later.
            for (const auto& [input, count] : g.material) {
                auto in = when.find(input);
                if (Configures::goods->count(input) == 0) {
                    fault(
                        formatted("config_material.json: goods %u needs goods %u, which does "
                                  "not exist",
                                  key, input));
                } else if (count < 1) {
                    fault(formatted("config_material.json: goods %u needs %d of goods %u", key,
                                    count, input));
                } else if (in == when.end() || in->second > made->second) {
                    fault(
                        formatted("config_material.json: goods %u (from %u shops) needs goods "
                                  "%u, which comes later",
                                  key, made->second, input));
                }
            }
        }
    }

    // Makes sure that a resident's saving concerns an input of the expert recipe and never brings
    // the needed amount down to zero or below.
    void checkReductions() {
        for (const auto& [key, r] : *Configures::residents) {
            if (r.level < 1 || r.decoration.size() != kResidentDecorateCount) {
                fault(
                    formatted("config_resident.json: resident %u needs a level and %u "
                              "appearance parts",
                              key, kResidentDecorateCount));
            }
            if (r.expertGoods == nullptr) {
                fault(formatted("config_resident.json: resident %u has no expert goods", key));
                continue;
            }
            // Having no reduced goods is allowed and simply means there is nothing further to
            // check for this resident.
            if (r.reduceGoods == nullptr) {
                continue;
            }
            auto input = r.expertGoods->material.find(r.reduceGoods->id);
            if (input == r.expertGoods->material.end()) {
                fault(
                    formatted("config_resident.json: resident %u reduces goods %u, which the "
                              "recipe of %u does not use",
                              key, r.reduceGoods->id, r.expertGoods->id));
                continue;
            }
            for (const auto& [floorKey, floor] : *Configures::floors) {
                // The goods are compared by address, not by id, so this depends on floors and
                // residents pointing at the same goods objects.
                if (std::find(floor.order.begin(), floor.order.end(), r.expertGoods) ==
                    floor.order.end()) {
                    continue;
                }
                const int levels = std::max<int>(1, static_cast<int>(floor.buildUnlock.size()));
                for (int level = 1; level <= levels; ++level) {
                    // With 3 needed and 2 saved, levels 1 to 3 need 1, 2 and 3, which passes. With
                    // 3 saved the need is 0 and a fault is added. The loop stops at the first bad
                    // level, giving one line per resident and factory.
                    if ((input->second - r.reduceCount) * level <= 0) {
                        fault(
                            formatted("config_resident.json: resident %u leaves %d of goods %u "
                                      "at level %d of factory %u",
                                      key, (input->second - r.reduceCount) * level, input->first,
                                      level, floorKey));
                        break;
                    }
                }
            }
        }
    }

    void checkTexts() {
        // Starts from the fixed list of texts the code uses and adds one per row of the recruit
        // table; those must contain no conversions.
        std::vector<InfoKeyUse> used(kInfoKeysUsed.begin(), kInfoKeysUsed.end());
        for (const auto& [kind, recruit] : *Configures::recruit) {
            used.push_back({recruitInfoKey(kind), ""});
        }
        for (const InfoKeyUse& use : used) {
            auto it = Configures::info->find(use.key);
            const unsigned key = static_cast<unsigned>(use.key);
            if (it == Configures::info->end()) {
                // A text is compared by its sequence of conversions, so a missing, extra or
                // swapped one is a fault. Passing printf arguments that do not fit the format is
                // undefined behaviour.
                fault(formatted("config_info.json: text %u is missing", key));
            } else if (conversions(it->second) != use.conversions) {
                fault(
                    formatted("config_info.json: text %u has the conversions \"%s\", the code "
                              "passes \"%s\"",
                              key, conversions(it->second).c_str(), use.conversions));
            }
        }
        // Positions count from 0, so reaching position 3 takes at least four bytes.
        const std::string& units = Configures::getInfo(InfoKeys::TimeUnits);
        if (units.size() < 4) {
            fault("config_info.json: text 20000 needs unit letters at positions 1, 2 and 3");
        }
    }

    // Each loop walks a fixed range of identifiers and expects a row for each. The ranges differ
    // in their start: sound effects and customer types begin at 0, achievements and recruit kinds
    // at 1.
    void checkIdentifierLists() {
        for (unsigned e = 0; e < kAudioEffectCount; ++e) {
            if (Configures::audios->count(static_cast<AudioEffects>(e)) == 0) {
                fault(formatted("config_audio.json: sound effect %u is missing", e));
            }
        }
        for (unsigned t = 1; t <= kAchievementTypeCount; ++t) {
            if (Configures::achievement->count(t) == 0) {
                fault(formatted("config_achievement.json: achievement type %u is missing", t));
            }
        }
        for (unsigned kind = 1; kind <= 3; ++kind) {
            if (Configures::recruit->count(kind) == 0) {
                fault(formatted("config_recruit.json: recruit kind %u is missing", kind));
            }
        }
        for (unsigned id = 1001; id <= 1009; ++id) {
            if (Configures::stuff->count(id) == 0) {
                fault(formatted("config_stuff.json: material %u is missing", id));
            }
        }
        for (unsigned type = 0; type < 4; ++type) {
            if (Configures::orderNames->count(type) == 0) {
                // The table is keyed 0 to 3, but the message counts from 1, so a missing key 0 is
                // reported as type 1.
                fault(formatted("config_order.json: no customer name of type %u", type + 1));
            }
        }
    }

    void checkSettings() {
        const SystemConfigure& s = *Configures::system;
        // A negative number turns into a very large unsigned key here, so it is reported as long
        // as no row has that key; the message still shows the signed value.
        if (Configures::residents->count(static_cast<unsigned>(s.defaultEmployResident)) == 0) {
            fault(
                formatted("config_system.json: \"defaultEmployResident\" names resident %d, "
                          "which does not exist",
                          s.defaultEmployResident));
        }
        if (Configures::goods->count(static_cast<unsigned>(s.defaultOrderCostGoodsKey)) == 0) {
            fault(
                formatted("config_system.json: \"defaultOrderCostGoodsKey\" names goods %d, "
                          "which does not exist",
                          s.defaultOrderCostGoodsKey));
        }
        // A top level of 10 with 9 per level gives 90 and passes; 10 per level gives 100 and is
        // reported.
        if (s.residentMaxLevel * s.residentStockReduceTimePer >= 100) {
            fault("config_system.json: the top resident level would take all the making time");
        }
    }

    // The collection room is added outside the expansion chain; an expansion of a single floor
    // would be skipped when the game reloads with the room standing.
    void checkExpansions() {
        bool first = true;
        for (const auto& [key, e] : *Configures::expand) {
            // The first row is exempt and may add a single floor. Any later row that adds 1, 0 or
            // a negative number is reported.
            if (!first && e.expandCount < 2) {
                fault(
                    formatted("config_expand.json: expansion %u adds %d floor(s), at least 2 "
                              "are needed",
                              key, e.expandCount));
            }
            first = false;
        }
    }

    // Checks the shape of the starting state first and hands it to the models only when the parts
    // they are compared with are present.
    void checkDefaultState() {
        rapidjson::Document doc;
        doc.Parse(readText(dir_ / "config_default.json").c_str());
        if (!doc.IsObject()) {
            fault("config_default.json: not a JSON object");
            return;
        }
        // Gives a pointer into the document, or null if the member is absent or not an object. The
        // type test comes first because FindMember may only be called on an object.
        const auto object = [&](const rapidjson::Value& v,
                                const char* key) -> const rapidjson::Value* {
            if (!v.IsObject()) {
                return nullptr;
            }
            auto it = v.FindMember(key);
            return it != v.MemberEnd() && it->value.IsObject() ? &it->value : nullptr;
        };
        const rapidjson::Value* user = object(doc, "user");
        const rapidjson::Value* building = object(doc, "building");
        // "order" is tested here although its pointer is not kept: checkDefaultStateLoads looks it
        // up again without testing for its absence.
        if (user == nullptr || building == nullptr || object(doc, "order") == nullptr) {
            fault("config_default.json: needs \"user\", \"building\" and \"order\" objects");
            return;
        }
        // The table is a generic parameter so that one lambda serves both the bag and the
        // warehouse maps. IsInt must precede GetInt, which requires a value of that type.
        const auto level = [&](const char* key, const auto& table, const char* file) {
            auto it = user->FindMember(key);
            if (it == user->MemberEnd() || !it->value.IsInt() ||
                table.count(static_cast<unsigned>(it->value.GetInt())) == 0) {
                fault(formatted("config_default.json: \"%s\" names no level of %s", key, file));
            }
        };
        level("bagLevel", *Configures::bag, "config_package.json");
        level("warehouseLevel", *Configures::warehouse, "config_warehouse.json");
        auto floors = building->FindMember("floor");
        if (floors == building->MemberEnd() || !floors->value.IsArray()) {
            fault("config_default.json: the building has no floors");
            return;
        }
        unsigned halls = 0;
        // Counted from 1 and raised before the tests, so the message gives the floor's place in
        // the list even after bad entries.
        unsigned number = 0;
        for (const rapidjson::Value& f : floors->value.GetArray()) {
            ++number;
            auto key = f.IsObject() ? f.FindMember("key") : f.MemberEnd();
            if (!f.IsObject() || key == f.MemberEnd() || !key->value.IsUint() ||
                Configures::floors->count(key->value.GetUint()) == 0) {
                fault(formatted("config_default.json: floor %u names no floor kind", number));
                continue;
            }
            // The kind is taken from the thousands of the key: 10001 / 1000 is 10 and counts as a
            // hall, 12001 / 1000 is 12 and does not.
            halls += key->value.GetUint() / 1000 == 10 ? 1 : 0;
        }
        if (halls == 0) {
            fault("config_default.json: the starting tower has no hall");
            return;
        }
        checkDefaultStateLoads(doc, floors->value.Size(), *user);
    }

    // The new player's state through the models themselves: whatever they skip or correct while
    // loading (they say so in a log line) or leave out is a fault of the state.
    void checkDefaultStateLoads(const rapidjson::Document& doc, rapidjson::SizeType floorCount,
                                const rapidjson::Value& user) {
        // The sink refers to this local vector, so it is cleared straight after loading. The lines
        // become faults only then, with a prefix that tells where they came from.
        std::vector<std::string> lines;
        engine::setLogSink([&lines](const std::string& line) { lines.push_back(line); });
        Models::initWithDocument(doc);
        engine::setLogSink({});
        for (const std::string& line : lines) {
            fault("config_default.json: loading into the models: " + line);
        }
        // The comparisons below dereference all three models. Both ways out of this method call
        // clear(), so the models do not outlast the check.
        if (Models::user == nullptr || Models::building == nullptr || Models::order == nullptr) {
            fault("config_default.json: the models were not made");
            Models::clear();
            return;
        }
        // A difference means that the model dropped or added floors while loading.
        if (Models::building->getFloors().size() != floorCount) {
            fault(formatted("config_default.json: %u floors given, the building has %zu",
                            floorCount, Models::building->getFloors().size()));
        }
        // A missing "generated" member, or one that is not an array, counts as no orders given,
        // and the order board must then be empty too.
        const auto* orders = [&doc]() -> const rapidjson::Value* {
            auto order = doc.FindMember("order");
            auto generated = order->value.FindMember("generated");
            return generated != order->value.MemberEnd() && generated->value.IsArray()
                       ? &generated->value
                       : nullptr;
        }();
        const std::size_t given = orders != nullptr ? orders->Size() : 0;
        if (Models::order->getOrderCount() != given) {
            fault(formatted("config_default.json: %zu orders given, the order board has %zu", given,
                            Models::order->getOrderCount()));
        }
        // Pairs each JSON member with the amount the model holds after loading. Both sides are
        // compared as double, so the getters may return different number types.
        const struct {
            const char* key;
            double loaded;
        } amounts[] = {
            {"coin", static_cast<double>(Models::user->getCoin())},
            {"diamond", static_cast<double>(Models::user->getDiamond())},
            {"letter", static_cast<double>(Models::user->getLetter())},
            {"basicallyGoodsCount", static_cast<double>(Models::user->getBasicGoods())},
        };
        for (const auto& amount : amounts) {
            // An amount that is absent or not a number is passed over without a fault. One that
            // the model changes is reported, for instance 500 in the file and 100 in the model.
            auto it = user.FindMember(amount.key);
            if (it != user.MemberEnd() && it->value.IsNumber() &&
                it->value.GetDouble() != amount.loaded) {
                fault(formatted("config_default.json: \"%s\" %g loads as %g", amount.key,
                                it->value.GetDouble(), amount.loaded));
            }
        }
        Models::clear();
    }

    // The "configures" subfolder of the content folder, not the content folder itself.
    fs::path dir_;
    std::vector<std::string> faults_;
};

}  // namespace

// An empty result means no fault was found. Each call uses a new Checker, so lines do not carry
// over, but the tables loaded into Configures stay there afterwards.
std::vector<std::string> checkContent(const std::string& contentDir) {
    return Checker(contentDir).run();
}

// Returns the number of tables that failed, so 0 means that all were written; a folder without
// sources also returns 1. One bad table does not stop the others. The cross-checks of checkContent
// are not run here.
int buildContent(const std::string& contentDir, const std::string& outDir) {
    const fs::path in = fs::path(contentDir) / "configures";
    const fs::path out = fs::path(outDir) / "configures";
    std::error_code error;
    // The error_code overload does not throw. A folder that could not be made shows up later, when
    // the temporary files fail to open.
    fs::create_directories(out, error);
    const std::string& key = QN::settings::dataFileKey();
    int faults = 0;
    std::vector<fs::path> sources;
    // If the input folder cannot be opened, the iterator starts at its end and the run stops at
    // the empty-list test below.
    for (const auto& entry : fs::directory_iterator(in, error)) {
        if (entry.path().extension() == ".json") {
            sources.push_back(entry.path());
        }
    }
    if (sources.empty()) {
        std::fprintf(stderr, "%s: no table sources\n", in.c_str());
        return 1;
    }
    for (const fs::path& source : sources) {
        const std::string text = readText(source);
        rapidjson::Document doc;
        // The parse is only a syntax test and its document is discarded; what gets enciphered is
        // the source text byte for byte, including its spacing.
        doc.Parse(text.c_str(), text.size());
        if (doc.HasParseError()) {
            std::fprintf(stderr, "%s: offset %zu: %s\n", source.c_str(), doc.GetErrorOffset(),
                         rapidjson::GetParseError_En(doc.GetParseError()));
            ++faults;
            continue;
        }
        // The buffer is larger than the text because the enciphered form can be longer. The true
        // size comes back in length, and only that many bytes are written.
        std::vector<unsigned char> cipher(text.size() + 32);
        int length = 0;
        // A result of 1 means success. The key and the 128 have to match the call in decipherFile,
        // or the output cannot be read back.
        if (AESCrypto::encode(reinterpret_cast<const unsigned char*>(key.data()), 128,
                              reinterpret_cast<const unsigned char*>(text.data()),
                              static_cast<int>(text.size()), cipher.data(), length) != 1) {
            std::fprintf(stderr, "%s: cannot encipher\n", source.c_str());
            ++faults;
            continue;
        }
        const fs::path target = out / source.filename();
        // Written beside the target and renamed afterwards, so a failed write leaves the previous
        // target in place. A leftover temporary file is overwritten by the next run.
        const fs::path temporary = fs::path(target.string() + ".tmp");
        {
            // The inner block closes the stream, and so flushes its buffer, before the file is
            // renamed.
            std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(cipher.data()), length);
            // Also true when the file could not be opened, as the failed state persists through
            // write.
            if (!file) {
                std::fprintf(stderr, "%s: cannot write\n", temporary.c_str());
                ++faults;
                continue;
            }
        }
        // Replaces an existing target. The call clears the error on success, so an earlier failure
        // is not counted again here.
        fs::rename(temporary, target, error);
        if (error) {
            std::fprintf(stderr, "%s: cannot write\n", target.c_str());
            ++faults;
        }
    }
    return faults;
}

// Returns false for a missing or empty file and for a failed decode; text is changed only on
// success.
bool decipherFile(const std::string& path, std::string& text) {
    const std::string cipher = readText(path);
    if (cipher.empty()) {
        return false;
    }
    const std::string& key = QN::settings::dataFileKey();
    std::vector<unsigned char> plain(cipher.size() + 16);
    int length = 0;
    if (AESCrypto::decode(reinterpret_cast<const unsigned char*>(key.data()), 128,
                          reinterpret_cast<const unsigned char*>(cipher.data()),
                          static_cast<int>(cipher.size()), plain.data(), length) != 1) {
        return false;
    }
    // Copies length bytes rather than the whole buffer, which is larger than the deciphered text,
    // and so also keeps any zero bytes inside it.
    text.assign(reinterpret_cast<const char*>(plain.data()), static_cast<std::size_t>(length));
    return true;
}

}  // namespace content
