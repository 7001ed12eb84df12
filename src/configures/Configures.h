#pragma once

#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "configures/ConfigureKeys.h"

// Base of every configuration record: reads the keys of one JSON object, ignoring unknown keys and
// keeping the constructor's defaults for missing ones.
class BaseConfigure {
  public:
    virtual ~BaseConfigure() = default;
    virtual void initWithJsonValue(const rapidjson::Value& value) = 0;
};

// One goods (config_material.json).
class GoodsConfigure : public BaseConfigure {
  public:
    void initWithJsonValue(const rapidjson::Value& value) override;

    unsigned id = 0;
    std::string name;
    int unlock = 0;          // the file value + 1; available once activated factories > unlock
    int time = 0;            // making time in whole seconds, rounded up from minutes
    float valueCoins = 0;    // coins per unit in a coin order
    float valueDiamond = 0;  // diamonds per lacking unit
    std::map<unsigned, int> material;  // the recipe: input goods -> count per unit
    int min = 0;
    int max = 0;
};

// One floor kind (config_factory.json).
class FloorConfigure : public BaseConfigure {
  public:
    void initWithJsonValue(const rapidjson::Value& value) override;

    unsigned id = 0;
    unsigned type = 0;  // id / 1000: 10 hall, 11 factory, 12 collection room, 13 rough
    std::string name;
    int buildTime = 0;                  // decoration time in whole seconds, truncated from minutes
    std::vector<int> cost;              // coins for the (n + 1)-th floor of this kind
    std::vector<unsigned> buildUnlock;  // activated factories before the (n + 1)-th floor
    unsigned gridInit = 0;
    std::vector<unsigned> orderIds;      // the products as written
    std::vector<GoodsConfigure*> order;  // the products, resolved
    int roof = 1;
};

// One resident kind (config_resident.json).
class ResidentConfigure : public BaseConfigure {
  public:
    void initWithJsonValue(const rapidjson::Value& value) override;

    unsigned id = 0;
    unsigned level = 0;  // id / 10000
    std::string name;
    std::map<unsigned, int> decoration;  // ResidentDecorateType -> part number
    std::optional<unsigned> expertGoodsId;
    std::optional<unsigned> reduceGoodsId;
    GoodsConfigure* expertGoods = nullptr;
    GoodsConfigure* reduceGoods = nullptr;
    int reduceCount = 0;
};

// One material (config_stuff.json).
class StuffConfigure : public BaseConfigure {
  public:
    void initWithJsonValue(const rapidjson::Value& value) override;
    // 0 for 1001-1003, 1 for 1004-1006, 2 for 1007-1009, -1 for any other identifier.
    static int groupOf(unsigned id);
    int group() const { return groupOf(id); }

    unsigned id = 0;
    std::string name;
    int diamond = 1;
};

// One tier of an achievement (config_achievement.json).
class AchievementConfigure : public BaseConfigure {
  public:
    void initWithJsonValue(const rapidjson::Value& value) override;

    unsigned id = 0;
    unsigned type = 1;
    int num = 0;
    int reward = 0;
    std::string description;
    bool accumulate = true;
    AchievementConfigure* previous = nullptr;
};

// One bag level (config_package.json).
class BagConfigure : public BaseConfigure {
  public:
    void initWithJsonValue(const rapidjson::Value& value) override;

    unsigned id = 0;
    int storage = 0;
    std::map<unsigned, int> stuff;  // materials to reach next
    BagConfigure* next = nullptr;
};

// One warehouse level (config_warehouse.json).
class WarehouseConfigure : public BaseConfigure {
  public:
    void initWithJsonValue(const rapidjson::Value& value) override;

    unsigned id = 0;
    int storage = 0;
    std::map<unsigned, int> stuff;
    float income = 0;  // basic goods per second (the file gives them per hour)
    WarehouseConfigure* next = nullptr;
};

// One kind of hiring (config_recruit.json), keyed by EmployType.
class RecruitConfigure : public BaseConfigure {
  public:
    void initWithJsonValue(const rapidjson::Value& value) override;

    unsigned id = 1;
    int cost = 0;
    int numMax = 0;
    std::vector<int> probability;  // thousandths for the resident levels 1, 2, ...
};

// One building level (config_floor.json), keyed by the hall and factory floor count.
class BuildingConfigure : public BaseConfigure {
  public:
    void initWithJsonValue(const rapidjson::Value& value) override;

    int num = 1;
    std::vector<unsigned> unlockMaterialIds;
    std::vector<unsigned> unlockFactoryIds;
    std::vector<GoodsConfigure*> unlockMaterial;
    std::vector<FloorConfigure*> unlockFactory;
    int elevatorCoins = 0;
    int elevatorGoods = 0;
    int orderMax = 1;
    float valueCoins = 1.0f;        // diamonds per lacking coin
    float valueMinute = 1.0f / 60;  // diamonds per second of a wait bought off
    std::vector<int> orderTypeP;    // coin, diamond, letter, collection percentages
    int orderGoodsTypeMax = 0;
    int orderGoodsMax = 1;
    std::vector<int> stuffP;  // drop percentages of the material groups 0, 1, 2
    int diamondGoods = 0;
    int goodsDiamond = 0;
    BuildingConfigure* next = nullptr;
};

// One collection field (config_collection.json).
class CollectionFieldConfigure : public BaseConfigure {
  public:
    void initWithJsonValue(const rapidjson::Value& value) override;

    unsigned id = 0;
    std::string name;
    std::vector<unsigned> stuff;  // the collectibles, in file order
    float buff = 0;               // fraction added to coin-order rewards
};

// One customer name (config_order.json).
class OrderNameConfigure : public BaseConfigure {
  public:
    void initWithJsonValue(const rapidjson::Value& value) override;

    unsigned id = 0;
    std::string name;
    unsigned type = 0;  // the order kind: the file value - 1
    bool hasType = false;
};

// One floor expansion (config_expand.json).
class BuildingExpandConfigure : public BaseConfigure {
  public:
    void initWithJsonValue(const rapidjson::Value& value) override;

    int lvl = 0;
    int expandCount = 0;
    std::map<unsigned, int> expandStuff;
    BuildingExpandConfigure* next = nullptr;
};

class AppConfigure : public BaseConfigure {
  public:
    void initWithJsonValue(const rapidjson::Value& value) override;

    std::string marketChannel;
    std::string payChannel;
};

// A payment point of the pay table.
class PayPoint : public BaseConfigure {
  public:
    void initWithJsonValue(const rapidjson::Value& value) override;

    unsigned key = 0;
    float cost = 0;
    int reward = 0;  // the amount of the last reward entry of item type 0, 1 or 6
    std::string code;
    std::string name;
    std::string description;
};

// The member of config_pay.json for the game's payment channel.
class PayConfigure : public BaseConfigure {
  public:
    void initWithJsonValue(const rapidjson::Value& value) override;

    float dailyCountMax = std::numeric_limits<float>::max();
    int dailyTimesMax = -1;
    std::string currency;  // the sign the channel's prices are in ("¥"); empty when unknown
    std::map<unsigned, PayPoint> diamond;
    std::optional<unsigned> defaultDiamondPurchaseKey;  // as written; 0 when absent
    PayPoint* defaultDiamond = nullptr;
    std::optional<PayPoint> noviceGift;
    std::optional<PayPoint> favourableGift;
    std::optional<PayPoint> expandHall;
};

// The global tuning values (config_system.json). Only JSON integers are taken; anything else
// keeps the default.
class SystemConfigure : public BaseConfigure {
  public:
    void initWithJsonValue(const rapidjson::Value& value) override;

    int orderGenerateSec = 0;
    int factoryWaitingGridMaxSize = 0;
    int residentEmployWaitingSec = 0;
    int elevatorTaskGenerateSecond = 0;
    int elevatorRewardCoinProbability = 0;
    int elevatorRewardGoodsProbability = 0;
    int stockOrderGoodsMaximum = 0;
    int stockOrderGoodsMinimum = 0;
    int letterOrderRewardLetterMaximum = 0;
    int diamondOrderRewardDiamondMaximum = 0;
    int collectOrderRewardCollectionMaximum = 0;
    int unlockFactoryCostDiamond = 0;
    int hallBedMaxSize = 5;
    int residentMaxLevel = 0;
    int collectionRoomOpenLimit = 0;
    int residentStockReduceTimePer = 0;
    int collectionOrderRewardCoinPer = 0;
    int collectionOrderRewardDiamondPer = 0;
    int collectionOrderRewardCollectionPer = 0;
    int collectionOrderRewardGoodsPer = 0;
    int collectionOrderRewardStuffPer = 0;
    int collectionOrderRewardLetterPer = 0;
    int collectionOrderRewardDiamondCount = 0;
    int collectionOrderRewardLetterCount = 0;
    int collectionOrderRewardCollectionCount = 0;
    int collectionOrderRewardCollectionTypeCount = 0;
    int collectionOrderRewardStuffCount = 0;
    int collectionOrderRewardStuffTypeCount = 0;
    int sendingOrderMaxTime = 0;
    int stockOrderGoodsPer = 0;
    int elevatorTaskGeneratePer = 0;
    int storeRoomIncomeVelocity = 0;
    int orderCostGoodsMaxCount = 4;
    int defaultEmployResident = 0;
    int defaultOrderCostGoodsKey = 0;
    int defaultOrderCostGoodsCount = 0;
    int bedExpendCount = 0;
    int employAdvanceMax = 0;
};

// The configuration tables, loaded once by init() and kept for the life of the process.
class Configures {
  public:
    // Returns the text of a table file ("configures/config_material.json", ...); empty when it
    // cannot be read.
    using Reader = std::function<std::string(const std::string& path)>;

    // Loads every table through QN::ConfigLoader. 0 on success; non-zero when a cross-reference
    // names a missing record (one log line names the file, the record and the key), in which
    // case loading stops there.
    static int init();
    static int init(const Reader& reader);
    // One table of the loader: its name, its file under "configures/" and the tables its keys
    // point into. tables() lists them in loading order.
    struct TableInfo {
        const char* name;
        const char* file;
        const char* linksTo;
    };
    static std::vector<TableInfo> tables();
    // The table files the last init() could not read or parse (each then counts as empty).
    static const std::vector<std::string>& brokenTables();
    // Does nothing: the tables live until the process ends.
    static int clear();

    // The member of config_pay.json to use for a payment channel: "dianxin" becomes
    // "dianxin_mi" when the market setting "mi.dianxin" is "true".
    static std::string choosePayChannel(const std::string& payChannelName,
                                        const std::string& miDianxin);
    // The channel member init() reads; set by the start-up from the payment component before
    // init(). Empty (no member) by default.
    static void setPayChannel(const std::string& channel);
    static const std::string& getPayChannel();

    // The goods with the smallest key, stocked by the warehouse; null when there are no goods.
    static GoodsConfigure* getBasicGoods();

    // The tuning values: the loaded system table, or its defaults while none is loaded.
    static const SystemConfigure& settings();

    // The text of an information key in the chosen language (English where the text table has
    // no wording for it), empty when the table lacks the key.
    static const std::string& getInfo(InfoKeys key);

    // The tables, each filled by its line in the loader's list of tables (Configures.cpp).
    inline static std::map<unsigned, GoodsConfigure>* goods = nullptr;
    inline static std::map<unsigned, FloorConfigure>* floors = nullptr;
    inline static std::map<unsigned, ResidentConfigure>* residents = nullptr;
    inline static std::map<unsigned, std::map<unsigned, ResidentConfigure*>>* sortedResidents =
        nullptr;
    inline static AppConfigure* app = nullptr;
    inline static PayConfigure* pay = nullptr;
    inline static std::map<InfoKeys, std::string>* info = nullptr;
    inline static std::map<unsigned, StuffConfigure>* stuff = nullptr;
    inline static std::map<unsigned, std::vector<AchievementConfigure>>* achievement = nullptr;
    inline static std::map<unsigned, BagConfigure>* bag = nullptr;
    inline static std::map<unsigned, WarehouseConfigure>* warehouse = nullptr;
    inline static std::map<unsigned, RecruitConfigure>* recruit = nullptr;
    inline static std::map<unsigned, BuildingConfigure>* building = nullptr;
    inline static std::map<unsigned, CollectionFieldConfigure>* collection = nullptr;
    inline static std::map<unsigned, std::map<unsigned, OrderNameConfigure>>* orderNames = nullptr;
    inline static std::map<AudioEffects, std::string>* audios = nullptr;
    inline static std::map<unsigned, BuildingExpandConfigure>* expand = nullptr;
    inline static SystemConfigure* system = nullptr;
};

// Shared conversions of the tables, exposed for the content tool and the tests.
namespace configure_values {
// Minutes to whole seconds: ceil for making times, trunc for decoration times. A product that
// lands within a millionth of a second of a whole number counts as that number, so 4.35 minutes
// are 261 seconds both ways.
int minutesToSecondsCeil(double minutes);
int minutesToSecondsTrunc(double minutes);
}  // namespace configure_values
