#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <type_traits>

// The statuses announced through the notification hub. Each enum is one channel; an observer
// subscribes to one value. Every post carries a sender word and one payload word; the
// StatusWords<value> table below gives the C++ type each of them stands for, and
// toNotificationWord / fromNotificationWord convert both ways (integers travel inside the word).

class UserInfo;
class UserController;
class BuildingInfo;
class BaseFloorInfo;
class ElevatorInfo;
class FactoryInfo;
class StockingGoodsInfo;
class GoodsConfigure;
class HallInfo;
class BedInfo;
class OrderFactoryInfo;
class OrderInfo;
class AchievementInfo;

// Raised by the application manager.
enum class SystemStatus : int {
    EnterBackground = 0,  // sender null, payload null
    EnterForeground = 1,  // sender null, payload null
};

// Raised by the player account (UserInfo), except GiftBought (the user controller).
enum class UserStatus : int {
    CoinChanged = 0,        // sender UserInfo, payload the signed change
    DiamondChanged = 1,     // sender UserInfo, payload the signed change
    GoodsChanged = 2,       // sender the goods identifier, payload the change rounded down
    BasicGoodsChanged = 3,  // sender the basic goods identifier, payload the change rounded down
    StuffChanged = 4,       // sender the material identifier, payload the signed change
    WarehouseUpgraded = 5,  // sender UserInfo, payload the new warehouse capacity
    BagUpgraded = 6,        // sender UserInfo, payload the new bag capacity
    LetterChanged = 7,      // sender UserInfo, payload the signed change
    GiftBought = 8,         // sender UserController, payload null
};

// Raised by BuildingInfo. Values 1 and 2 are never raised.
enum class BuildingStatus : int {
    FloorDecorated = 0,  // sender BuildingInfo, payload the new floor model
    FloorFastBuilt = 3,  // sender BuildingInfo, payload the new floor model
};

// Raised by a floor model (BaseFloorInfo).
enum class FloorStatus : int {
    Built = 0,      // sender the floor, payload null
    Activated = 1,  // sender the floor, payload null
};

// Raised by ElevatorInfo.
enum class ElevatorStatus : int {
    Started = 0,  // sender ElevatorInfo, payload null
};

// Raised by FactoryInfo; the sender is always the factory.
enum class FactoryStatus : int {
    StockQueued = 0,            // payload the new waiting job (StockingGoodsInfo)
    StockStarted = 1,           // payload the job now in production (StockingGoodsInfo)
    StockCancelled = 2,         // payload null
    StockedGoodsCollected = 3,  // payload the unit's serial key
    CollectFinished = 4,        // payload the same serial key
    StockFinished = 5,          // payload the map serial key -> goods record of the new units
    CapacityAdded = 6,          // payload the new number of waiting places
    DroppedStuffCollected = 7,  // payload the drop's key
    StuffDropped = 8,           // payload the new drop's key
    LevelUpgraded = 9,          // payload the new level
    WorkerAssigned = 10,        // payload the resident's identifier
    WorkerRemoved = 11,         // payload the resident's identifier
};

// Raised by HallInfo; the sender is always the hall.
enum class HallStatus : int {
    EmployStarted = 0,    // payload the new recruiting BedInfo
    EmployFinished = 1,   // payload the new BedInfo with its candidates
    EmployCancelled = 2,  // payload the new empty BedInfo
    CapacityAdded = 3,    // payload the number of beds added
    ResidentSettled = 4,  // payload the resident's identifier
    ResidentCleared = 5,  // payload the resident's identifier
};

// Raised by OrderFactoryInfo; the sender is always the order board.
enum class OrderStatus : int {
    OrderGenerated = 0,  // payload the OrderInfo
    OrderCancelled = 1,  // payload the new waiting OrderInfo
    OrderFinished = 2,   // payload a shared handle of the finished order
    OrderReady = 3,      // payload the OrderInfo
    OrderNotReady = 4,   // payload the OrderInfo
    OrderSent = 5,       // payload the OrderInfo
    OrderDelivered = 6,  // payload the OrderInfo
};

// Raised by AchievementInfo. Value 1 is never raised.
enum class AchievementStatus : int {
    Finished = 0,  // sender AchievementInfo, payload null
    Received = 2,  // sender AchievementInfo, payload null
};

// The map handed out with FactoryStatus::StockFinished: serial key -> goods record.
using StockedGoodsMap = std::map<unsigned, GoodsConfigure*>;
// The handle handed out with OrderStatus::OrderFinished; it keeps the finished order alive
// until every observer has run.
using FinishedOrderHandle = std::shared_ptr<OrderInfo>;

// What the sender and payload words of one status value stand for. `std::nullptr_t` means the
// word is null; integers are carried in the word itself; anything else is a pointer.
template <auto Status>
struct StatusWords;

#define BZ_STATUS_WORDS(value, SenderType, PayloadType) \
    template <>                                         \
    struct StatusWords<value> {                         \
        using Sender = SenderType;                      \
        using Payload = PayloadType;                    \
    }

BZ_STATUS_WORDS(SystemStatus::EnterBackground, std::nullptr_t, std::nullptr_t);
BZ_STATUS_WORDS(SystemStatus::EnterForeground, std::nullptr_t, std::nullptr_t);

BZ_STATUS_WORDS(UserStatus::CoinChanged, UserInfo*, long long);
BZ_STATUS_WORDS(UserStatus::DiamondChanged, UserInfo*, long long);
BZ_STATUS_WORDS(UserStatus::GoodsChanged, unsigned, long long);
BZ_STATUS_WORDS(UserStatus::BasicGoodsChanged, unsigned, long long);
BZ_STATUS_WORDS(UserStatus::StuffChanged, unsigned, long long);
BZ_STATUS_WORDS(UserStatus::WarehouseUpgraded, UserInfo*, long long);
BZ_STATUS_WORDS(UserStatus::BagUpgraded, UserInfo*, long long);
BZ_STATUS_WORDS(UserStatus::LetterChanged, UserInfo*, long long);
BZ_STATUS_WORDS(UserStatus::GiftBought, UserController*, std::nullptr_t);

BZ_STATUS_WORDS(BuildingStatus::FloorDecorated, BuildingInfo*, BaseFloorInfo*);
BZ_STATUS_WORDS(BuildingStatus::FloorFastBuilt, BuildingInfo*, BaseFloorInfo*);

BZ_STATUS_WORDS(FloorStatus::Built, BaseFloorInfo*, std::nullptr_t);
BZ_STATUS_WORDS(FloorStatus::Activated, BaseFloorInfo*, std::nullptr_t);

BZ_STATUS_WORDS(ElevatorStatus::Started, ElevatorInfo*, std::nullptr_t);

BZ_STATUS_WORDS(FactoryStatus::StockQueued, FactoryInfo*, StockingGoodsInfo*);
BZ_STATUS_WORDS(FactoryStatus::StockStarted, FactoryInfo*, StockingGoodsInfo*);
BZ_STATUS_WORDS(FactoryStatus::StockCancelled, FactoryInfo*, std::nullptr_t);
BZ_STATUS_WORDS(FactoryStatus::StockedGoodsCollected, FactoryInfo*, unsigned);
BZ_STATUS_WORDS(FactoryStatus::CollectFinished, FactoryInfo*, unsigned);
BZ_STATUS_WORDS(FactoryStatus::StockFinished, FactoryInfo*, StockedGoodsMap*);
BZ_STATUS_WORDS(FactoryStatus::CapacityAdded, FactoryInfo*, unsigned);
BZ_STATUS_WORDS(FactoryStatus::DroppedStuffCollected, FactoryInfo*, unsigned);
BZ_STATUS_WORDS(FactoryStatus::StuffDropped, FactoryInfo*, unsigned);
BZ_STATUS_WORDS(FactoryStatus::LevelUpgraded, FactoryInfo*, unsigned);
BZ_STATUS_WORDS(FactoryStatus::WorkerAssigned, FactoryInfo*, unsigned);
BZ_STATUS_WORDS(FactoryStatus::WorkerRemoved, FactoryInfo*, unsigned);

BZ_STATUS_WORDS(HallStatus::EmployStarted, HallInfo*, BedInfo*);
BZ_STATUS_WORDS(HallStatus::EmployFinished, HallInfo*, BedInfo*);
BZ_STATUS_WORDS(HallStatus::EmployCancelled, HallInfo*, BedInfo*);
BZ_STATUS_WORDS(HallStatus::CapacityAdded, HallInfo*, unsigned);
BZ_STATUS_WORDS(HallStatus::ResidentSettled, HallInfo*, unsigned);
BZ_STATUS_WORDS(HallStatus::ResidentCleared, HallInfo*, unsigned);

BZ_STATUS_WORDS(OrderStatus::OrderGenerated, OrderFactoryInfo*, OrderInfo*);
BZ_STATUS_WORDS(OrderStatus::OrderCancelled, OrderFactoryInfo*, OrderInfo*);
BZ_STATUS_WORDS(OrderStatus::OrderFinished, OrderFactoryInfo*, FinishedOrderHandle*);
BZ_STATUS_WORDS(OrderStatus::OrderReady, OrderFactoryInfo*, OrderInfo*);
BZ_STATUS_WORDS(OrderStatus::OrderNotReady, OrderFactoryInfo*, OrderInfo*);
BZ_STATUS_WORDS(OrderStatus::OrderSent, OrderFactoryInfo*, OrderInfo*);
BZ_STATUS_WORDS(OrderStatus::OrderDelivered, OrderFactoryInfo*, OrderInfo*);

BZ_STATUS_WORDS(AchievementStatus::Finished, AchievementInfo*, std::nullptr_t);
BZ_STATUS_WORDS(AchievementStatus::Received, AchievementInfo*, std::nullptr_t);

#undef BZ_STATUS_WORDS

template <auto Status>
using StatusSender = typename StatusWords<Status>::Sender;
template <auto Status>
using StatusPayload = typename StatusWords<Status>::Payload;

// Packs an integer, a pointer or null into a sender or payload word.
template <class T>
void* toNotificationWord(T value) {
    if constexpr (std::is_same_v<T, std::nullptr_t>) {
        return nullptr;
    } else if constexpr (std::is_pointer_v<T>) {
        return const_cast<void*>(static_cast<const void*>(value));
    } else {
        static_assert(std::is_integral_v<T>, "a notification word holds an integer or a pointer");
        return reinterpret_cast<void*>(static_cast<std::intptr_t>(value));
    }
}

// Reads a word back as the type it was packed from. Integers come back with their sign.
template <class T>
T fromNotificationWord(void* word) {
    if constexpr (std::is_same_v<T, std::nullptr_t>) {
        return nullptr;
    } else if constexpr (std::is_pointer_v<T>) {
        return static_cast<T>(word);
    } else {
        static_assert(std::is_integral_v<T>, "a notification word holds an integer or a pointer");
        return static_cast<T>(reinterpret_cast<std::intptr_t>(word));
    }
}
