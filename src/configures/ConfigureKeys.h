#pragma once

#include <array>

// Identifier lists that the tables and the code share. The information texts, the sound effects
// and the achievement types are keyed by these numbers in "config_info.json",
// "config_audio.json" and "config_achievement.json".

// Keys of the information texts (tips, box titles, labels, printf formats).
enum class InfoKeys : unsigned {
    GameTitle = 1001,
    DiamondName = 1002,  // currency name, an argument of AdvertOffer and RewardReceived
    CoinName = 1003,     // currency name, an argument of RewardReceived
    AchievementTitle = 1004,
    LetterName = 1005,
    LackLetter = 1006,
    ElevatorWrongFloor = 1007,  // %s: the passenger's name
    FactoryQueueFull = 1008,
    RefundNoWarehouseRoom = 1009,
    RefundNoBagRoom = 1010,
    LackCoin = 1011,
    LackDiamond = 1012,
    RecruitRunning = 1013,
    LackStuff = 1014,
    RecruitNoCandidate = 1015,
    ConfirmCancelRecruit = 1016,
    DiamondShopTitle = 1017,
    UnlockNeedsFactories = 1018,  // %d: factory floors needed
    FloorSelectTitle = 1019,
    WarehouseTitle = 1020,
    HallTitle = 1021,
    SelectWorkTitle = 1022,
    BagTitle = 1023,
    UpgradeLabel = 1024,
    PurchaseDone = 1025,
    WorkerTitle = 1026,
    OrderTitle = 1027,
    SettingsTitle = 1028,
    RecruitTitle = 1029,
    ResidentTitle = 1030,
    CollectionRoomTitle = 1031,
    NoMoreExpansion = 1032,
    UnlockedFactory = 1033,  // %d: activated factory floors
    UnlockedGoods = 1034,    // %d: activated factory floors
    OtherFloorDecorating = 1035,
    ConfirmFillWarehouse = 1036,  // %d: diamond price
    ResidentBusy = 1037,
    BagFull = 1038,
    FactoryUpgradeNeeds = 1039,  // %d: factory floors needed
    FactoryFullLevel = 1040,
    NoviceGiftTitle = 1041,
    FavourableGiftTitle = 1042,
    ExpandTitle = 1043,
    DecorateRoughFirst = 1044,
    MusicLabel = 1045,
    EffectsLabel = 1046,
    ElevatorRequest = 1047,       // %s: the passenger's name, %d: the target floor
    ConfirmExpelResident = 1048,  // %s: the resident's name
    AdvertOffer = 1049,           // %s: DiamondName
    RewardReceived = 1050,        // %d: amount, %s: currency name
    AboutTitle = 1051,
    ReceiveLabel = 1052,
    ConfirmBuyBeds = 1053,
    AdvertRecruit = 1054,
    RecruitDailyLimit = 1055,  // %d: the daily limit
    // Recruit buttons: the recruit kind + 10000.
    RecruitNormal = 10001,
    RecruitAdvanced = 10002,
    RecruitAdvert = 10003,
    ResidentLevel = 10101,
    ResidentFavourite = 10102,
    RecruitLetters = 10103,
    BedEmpty = 10104,
    BedRecruiting = 10105,
    BedCandidates = 10106,
    BedMore = 10107,
    OrderHint = 10108,
    ResidentNoJob = 10109,
    ResidentSaves = 10110,
    StoreCapacity = 10111,
    StoreProduction = 10112,
    StoreMaterials = 10113,
    StoreNextLevel = 10114,
    FastLabel = 10115,
    WarehouseIncome = 10116,  // %u: basic goods per hour
    ResidentSpeedUp = 10117,  // %d: how much shorter the resident's jobs are, in percent
    GetLabel = 10120,         // buys a material's shortage for diamonds
    TopLevel = 10121,         // the bag or warehouse cannot grow further
    CollectionBonus = 10122,  // %d: the percentage a full set adds to coin orders
    // The shop and information boxes.
    LackOfferText = 10201,
    PriceLabel = 10202,
    LackDiamondTip = 10203,
    AchievementDone = 10204,
    MoreGamesLabel = 10205,
    GiftOffer = 10206,
    AboutText = 10207,
    VersionLabel = 10208,  // %s: the game's version
    LackGoods = 10209,
    // Settings, the hosts' own dialogs and the reach of the game.
    LanguageLabel = 10301,
    TextSizeLabel = 10302,
    PercentValue = 10303,  // %d
    HostQuitTitle = 10310,
    HostQuitText = 10311,
    HostYes = 10312,
    HostNo = 10313,
    HostStoreTitle = 10314,
    HostStoreAsk = 10315,  // %s/%s
    HostApprove = 10316,
    HostDecline = 10317,
    HostNever = 10318,
    HostAdvertTitle = 10319,
    HostAdvertText = 10320,
    HostClose = 10321,
    SaveFailed = 10330,     // %s
    BagNearlyFull = 10331,  // %d/%d
    LackOfferList = 10332,  // %s: what is missing, "2 Milk Bottle, 1 Cheese Wheel"
    ListSeparator = 10333,  // between the things of a list
    TimeUnits = 20000,      // the hour, minute and second letters at positions 1, 2 and 3
};

// The recruit button text of a recruit kind.
constexpr InfoKeys recruitInfoKey(unsigned employType) {
    return static_cast<InfoKeys>(employType + 10000);
}

// Every information text the code shows, with the printf conversions it passes (empty for a plain
// text). The content checker holds the shipped table against this list.
struct InfoKeyUse {
    InfoKeys key;
    const char* conversions;
};

inline constexpr std::array kInfoKeysUsed = {
    InfoKeyUse{InfoKeys::GameTitle, ""},
    InfoKeyUse{InfoKeys::DiamondName, ""},
    InfoKeyUse{InfoKeys::CoinName, ""},
    InfoKeyUse{InfoKeys::AchievementTitle, ""},
    InfoKeyUse{InfoKeys::LetterName, ""},
    InfoKeyUse{InfoKeys::LackLetter, ""},
    InfoKeyUse{InfoKeys::ElevatorWrongFloor, "s"},
    InfoKeyUse{InfoKeys::FactoryQueueFull, ""},
    InfoKeyUse{InfoKeys::RefundNoWarehouseRoom, ""},
    InfoKeyUse{InfoKeys::RefundNoBagRoom, ""},
    InfoKeyUse{InfoKeys::LackCoin, ""},
    InfoKeyUse{InfoKeys::LackDiamond, ""},
    InfoKeyUse{InfoKeys::RecruitRunning, ""},
    InfoKeyUse{InfoKeys::LackStuff, ""},
    InfoKeyUse{InfoKeys::RecruitNoCandidate, ""},
    InfoKeyUse{InfoKeys::ConfirmCancelRecruit, ""},
    InfoKeyUse{InfoKeys::DiamondShopTitle, ""},
    InfoKeyUse{InfoKeys::UnlockNeedsFactories, "d"},
    InfoKeyUse{InfoKeys::FloorSelectTitle, ""},
    InfoKeyUse{InfoKeys::WarehouseTitle, ""},
    InfoKeyUse{InfoKeys::HallTitle, ""},
    InfoKeyUse{InfoKeys::SelectWorkTitle, ""},
    InfoKeyUse{InfoKeys::BagTitle, ""},
    InfoKeyUse{InfoKeys::UpgradeLabel, ""},
    InfoKeyUse{InfoKeys::PurchaseDone, ""},
    InfoKeyUse{InfoKeys::WorkerTitle, ""},
    InfoKeyUse{InfoKeys::OrderTitle, ""},
    InfoKeyUse{InfoKeys::SettingsTitle, ""},
    InfoKeyUse{InfoKeys::RecruitTitle, ""},
    InfoKeyUse{InfoKeys::ResidentTitle, ""},
    InfoKeyUse{InfoKeys::CollectionRoomTitle, ""},
    InfoKeyUse{InfoKeys::NoMoreExpansion, ""},
    InfoKeyUse{InfoKeys::UnlockedFactory, "d"},
    InfoKeyUse{InfoKeys::UnlockedGoods, "d"},
    InfoKeyUse{InfoKeys::OtherFloorDecorating, ""},
    InfoKeyUse{InfoKeys::ConfirmFillWarehouse, "d"},
    InfoKeyUse{InfoKeys::ResidentBusy, ""},
    InfoKeyUse{InfoKeys::BagFull, ""},
    InfoKeyUse{InfoKeys::FactoryUpgradeNeeds, "d"},
    InfoKeyUse{InfoKeys::FactoryFullLevel, ""},
    InfoKeyUse{InfoKeys::NoviceGiftTitle, ""},
    InfoKeyUse{InfoKeys::FavourableGiftTitle, ""},
    InfoKeyUse{InfoKeys::ExpandTitle, ""},
    InfoKeyUse{InfoKeys::DecorateRoughFirst, ""},
    InfoKeyUse{InfoKeys::MusicLabel, ""},
    InfoKeyUse{InfoKeys::EffectsLabel, ""},
    InfoKeyUse{InfoKeys::ElevatorRequest, "sd"},
    InfoKeyUse{InfoKeys::ConfirmExpelResident, "s"},
    InfoKeyUse{InfoKeys::AdvertOffer, "s"},
    InfoKeyUse{InfoKeys::RewardReceived, "ds"},
    InfoKeyUse{InfoKeys::AboutTitle, ""},
    InfoKeyUse{InfoKeys::ReceiveLabel, ""},
    InfoKeyUse{InfoKeys::ConfirmBuyBeds, ""},
    InfoKeyUse{InfoKeys::AdvertRecruit, ""},
    InfoKeyUse{InfoKeys::RecruitDailyLimit, "d"},
    InfoKeyUse{InfoKeys::RecruitNormal, ""},
    InfoKeyUse{InfoKeys::RecruitAdvanced, ""},
    InfoKeyUse{InfoKeys::RecruitAdvert, ""},
    InfoKeyUse{InfoKeys::ResidentLevel, ""},
    InfoKeyUse{InfoKeys::ResidentFavourite, ""},
    InfoKeyUse{InfoKeys::RecruitLetters, ""},
    InfoKeyUse{InfoKeys::BedEmpty, ""},
    InfoKeyUse{InfoKeys::BedRecruiting, ""},
    InfoKeyUse{InfoKeys::BedCandidates, ""},
    InfoKeyUse{InfoKeys::BedMore, ""},
    InfoKeyUse{InfoKeys::OrderHint, ""},
    InfoKeyUse{InfoKeys::ResidentNoJob, ""},
    InfoKeyUse{InfoKeys::ResidentSaves, ""},
    InfoKeyUse{InfoKeys::ResidentSpeedUp, "d"},
    InfoKeyUse{InfoKeys::StoreCapacity, ""},
    InfoKeyUse{InfoKeys::StoreProduction, ""},
    InfoKeyUse{InfoKeys::StoreMaterials, ""},
    InfoKeyUse{InfoKeys::StoreNextLevel, ""},
    InfoKeyUse{InfoKeys::FastLabel, ""},
    InfoKeyUse{InfoKeys::WarehouseIncome, "u"},
    InfoKeyUse{InfoKeys::GetLabel, ""},
    InfoKeyUse{InfoKeys::TopLevel, ""},
    InfoKeyUse{InfoKeys::CollectionBonus, "d"},
    InfoKeyUse{InfoKeys::LackOfferText, ""},
    InfoKeyUse{InfoKeys::PriceLabel, ""},
    InfoKeyUse{InfoKeys::LackDiamondTip, ""},
    InfoKeyUse{InfoKeys::AchievementDone, ""},
    InfoKeyUse{InfoKeys::MoreGamesLabel, ""},
    InfoKeyUse{InfoKeys::GiftOffer, ""},
    InfoKeyUse{InfoKeys::AboutText, ""},
    InfoKeyUse{InfoKeys::VersionLabel, "s"},
    InfoKeyUse{InfoKeys::LackGoods, ""},
    InfoKeyUse{InfoKeys::LanguageLabel, ""},
    InfoKeyUse{InfoKeys::TextSizeLabel, ""},
    InfoKeyUse{InfoKeys::PercentValue, "d"},
    InfoKeyUse{InfoKeys::HostQuitTitle, ""},
    InfoKeyUse{InfoKeys::HostQuitText, ""},
    InfoKeyUse{InfoKeys::HostYes, ""},
    InfoKeyUse{InfoKeys::HostNo, ""},
    InfoKeyUse{InfoKeys::HostStoreTitle, ""},
    InfoKeyUse{InfoKeys::HostStoreAsk, "ss"},
    InfoKeyUse{InfoKeys::HostApprove, ""},
    InfoKeyUse{InfoKeys::HostDecline, ""},
    InfoKeyUse{InfoKeys::HostNever, ""},
    InfoKeyUse{InfoKeys::HostAdvertTitle, ""},
    InfoKeyUse{InfoKeys::HostAdvertText, ""},
    InfoKeyUse{InfoKeys::HostClose, ""},
    InfoKeyUse{InfoKeys::SaveFailed, "s"},
    InfoKeyUse{InfoKeys::BagNearlyFull, "dd"},
    InfoKeyUse{InfoKeys::LackOfferList, "s"},
    InfoKeyUse{InfoKeys::ListSeparator, ""},
    InfoKeyUse{InfoKeys::TimeUnits, ""},
};

// Sound effects of the audio table.
enum class AudioEffects : unsigned {
    BoxSlide = 0,
    Click = 1,
    Coins = 2,
    Unlock = 3,
    ElevatorGo = 4,
    OrderCancelled = 5,
    Employ = 6,
    CustomerArrived = 7,
    NewFloor = 8,
    OrderReward = 9,
    Achievement = 10,
    Purchase = 11,
    ElevatorBell = 12,
    BackgroundMusic = 13,  // played looping as the background music
    TruckArrived = 14,
    Produce = 15,
    CollectGoods = 16,
    TruckLeaves = 17,
};
inline constexpr unsigned kAudioEffectCount = 18;

// What an achievement measures.
enum class AchievementType : unsigned {
    ElevatorTasks = 1,
    Orders = 2,
    DiamondOrders = 3,
    LetterOrders = 4,
    CollectionRewards = 5,
    GoodsCollected = 6,
    BagSize = 7,
    FactoryFloors = 8,
    Residents = 9,
    SeniorResidents = 10,      // level 3 or more
    ExpertWorkers = 11,        // working on their expert goods
    SeniorExpertWorkers = 12,  // level 3 or more, on their expert goods
};
inline constexpr unsigned kAchievementTypeCount = 12;

// Appearance parts of a resident: element i - 1 of "decoration" is the value for part i.
enum class ResidentDecorateType : unsigned {
    Hair = 1,
    Head = 2,
    Eye = 3,
    Mouth = 4,
    Body = 5,
    Arm = 6,
    Leg = 7,
    Decorate = 8,
    Hat = 9,
    Badge = 10,
};
inline constexpr unsigned kResidentDecorateCount = 10;
