// The shared cost checks, the lack offers and purchases, and the account rules built on them.

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ControllerFixture.h"
#include "models/AchievementInfo.h"
#include "models/PurchaseLedger.h"
#include "views/ConfirmBoxView.h"
#include "views/boxes/GoodsConfromBoxView.h"
#include "views/boxes/LackDiamondBoxView.h"

using namespace controllers_test;

using CostRulesTest = ControllerTest;

// The spend of 500 is 180 coins above the 320 owned, and at 0.05 diamonds a coin the offer costs
// 9. Until the player confirms, neither the balance may change nor the callback run. Confirming
// pays the lack in diamonds and uses up the coins that were there, so 0 coins and 20 - 9 = 11
// diamonds remain.
TEST_F(CostRulesTest, CoinLackIsOfferedForDiamondsAndLeavesZeroCoins) {
    loadState(playerState(320, 20));
    Models::building->getConfigure()->valueCoins = 0.05f;
    int calls = 0;
    // The last argument is the direction: -1 spends and can run into a lack, 1 grants.
    building().updateCoinCount(counter(calls), 500, -1);
    auto* box = openBox<GoodsConfromBoxView>();
    // A missing box has to end the test here, because the following lines dereference it.
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getCoinLack(), 180u);
    EXPECT_EQ(box->getPrice(), 9u);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(account().getCoin(), 320);
    box->confirm();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(account().getCoin(), 0);
    EXPECT_EQ(account().getDiamond(), 11);
}

// Goods with their own price are bought in exactly the missing number, so they end at 0. Basic
// goods come as a whole pack, so the surplus stays in stock: 4 owned plus a pack of 50 minus the
// 10 spent leaves 44.
TEST_F(CostRulesTest, GoodsLacksArePricedPerGoodsAndBasicGoodsAsAPack) {
    struct Case {
        const char* name;
        const char* owned;
        double basic;
        BaseController::CountMap spend;
        // Whole diamonds, with fractions charged upwards: 2 missing of 103 at 1.5 and 1 missing of
        // 104 at 0.4 make 3.4, which costs 4.
        int price;
        BaseController::CountMap after;
    };
    // 103 costs 1.5 and 104 0.4 diamonds per unit here; 101 is the basic goods.
    const Case cases[] = {
        {"one goods", R"({"103": 3})", 0, {{103, 5}}, 3, {{103, 0}}},
        {"two goods", R"({"103": 3, "104": 1})", 0, {{103, 5}, {104, 2}}, 4, {{103, 0}, {104, 0}}},
        {"basic goods pack", "{}", 4, {{101, 10}}, 6, {{101, 44}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        loadState(playerState(0, 50, c.owned, "{}", true, "", c.basic));
        // The prices must be in place before the spend below, since the offer's price is worked
        // out from them.
        Configures::goods->at(103).valueDiamond = 1.5f;
        Configures::goods->at(104).valueDiamond = 0.4f;
        // The pack: diamondGoods is the number of units it adds, goodsDiamond what it costs in
        // diamonds. The 6 diamonds are the price of the pack and not of the 6 missing units.
        Models::building->getConfigure()->diamondGoods = 50;
        Models::building->getConfigure()->goodsDiamond = 6;
        int calls = 0;
        building().updateGoodsCount(counter(calls), c.spend, -1);
        auto* box = openBox<GoodsConfromBoxView>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(static_cast<int>(box->getPrice()), c.price);
        box->confirm();
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(account().getDiamond(), 50 - c.price);
        for (const auto& [key, count] : c.after) {
            EXPECT_EQ(account().getGoodsCount(key), count) << key;
        }
    }
}

// Diamonds are the currency that fills the other lacks, so a lack of diamonds itself has no offer
// to confirm and goes straight to the shop. With 5 owned and 6 asked, the balance must stay at 5
// and the callback must not run.
TEST_F(CostRulesTest, TooFewDiamondsNeverCallBackAndOpenTheDiamondShop) {
    loadState(playerState(0, 5));
    int calls = 0;
    building().updateDiamondCount(counter(calls), 6, -1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(account().getDiamond(), 5);
    EXPECT_NE(openBox<LackDiamondBoxView>(), nullptr);

    // A lack accepted without the diamonds for it leads to the shop as well.
    building().updateCoinCount(counter(calls), 500, -1);
    auto* offer = openBox<GoodsConfromBoxView>();
    ASSERT_NE(offer, nullptr);
    // Makes sure the offer is beyond the 5 diamonds owned; if it were affordable, confirming would
    // complete the spend and the checks below would test the wrong path.
    ASSERT_GT(static_cast<int>(offer->getPrice()), 5);
    // Counted while the offer is still open, so that one box closing and one opening cancel out.
    const std::size_t before = boxCount();
    offer->confirm();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(account().getCoin(), 0);
    EXPECT_EQ(account().getDiamond(), 5);
    EXPECT_EQ(boxCount(), before);  // the offer closed, the shop opened
    EXPECT_NE(openBox<LackDiamondBoxView>(), nullptr);
}

// With direction 1 the amount is added and the callback runs before the call returns, once for
// each of the five kinds. Letters end at 15 because the loaded state already holds 5.
TEST_F(CostRulesTest, GrantingNeverOpensABox) {
    loadState(playerState(0, 0));
    int calls = 0;
    building().updateCoinCount(counter(calls), 10, 1);
    building().updateDiamondCount(counter(calls), 10, 1);
    building().updateLetterCount(counter(calls), 10, 1);
    building().updateGoodsCount(counter(calls), {{101, 10}, {103, 2}}, 1);
    building().updateStuffCount(counter(calls), {{1001, 3}}, 1);
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(boxCount(), 0u);
    EXPECT_EQ(account().getCoin(), 10);
    EXPECT_EQ(account().getDiamond(), 10);
    EXPECT_EQ(account().getLetter(), 15);
    EXPECT_EQ(account().getGoodsCount(103), 2);
    EXPECT_EQ(account().getStuffCount(1001), 3);
}

// Every change the shared paths make raises the account's change flag, so the next auto-save
// tick writes it.
TEST_F(CostRulesTest, EveryAccountChangeRaisesTheChangeFlag) {
    // Each entry makes one change with a null callback, which the update methods must accept. The
    // lambdas call building() when they run, after the state has been reloaded for that entry.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"coins", [&] { building().updateCoinCount(nullptr, 10, 1); }},
        {"diamonds", [&] { building().updateDiamondCount(nullptr, 10, 1); }},
        {"letters", [&] { building().updateLetterCount(nullptr, 10, 1); }},
        {"goods",
         [&] {
             building().updateGoodsCount(nullptr, {{101, 10}}, 1);
         }},
        {"materials",
         [&] {
             building().updateStuffCount(nullptr, {{1001, 3}}, 1);
         }},
    };
    for (const auto& [what, change] : changes) {
        // Reloading clears the flag left by the previous entry; without it, a change that fails to
        // raise the flag would pass unnoticed after the first one.
        loadState(playerState(0, 0));
        ASSERT_FALSE(Models::user->dirty) << "a load leaves nothing to write";
        change();
        EXPECT_TRUE(Models::user->dirty) << what;
    }
}

// Runs on the fixture's default account, which holds 5 letters, so asking for 6 is one too many.
// Unlike coins, goods and materials, this lack yields a tip and no box, and the spend is dropped
// as a whole instead of taking the 5 that are there.
TEST_F(CostRulesTest, LettersAreNeverBoughtAndTheTipSaysSo) {
    int calls = 0;
    building().updateLetterCount(counter(calls), 6, -1);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(account().getLetter(), 5);
    EXPECT_EQ(tip(), info(InfoKeys::LackLetter));
    EXPECT_EQ(boxCount(), 0u);
}

TEST_F(CostRulesTest, StuffLackCostsEachUnitsDiamondsAndMarksTheAccount) {
    loadState(playerState(0, 30, "{}", R"({"1001": 1})"));
    int calls = 0;
    building().updateStuffCount(counter(calls), {{1001, 4}, {1002, 1}}, -1);
    auto* box = openBox<GoodsConfromBoxView>();
    ASSERT_NE(box, nullptr);
    // Owning 1 of the 4 wanted leaves 3 of 1001 to buy, plus the single 1002. The amount is taken
    // from the configured prices, so the test holds when they change, as long as the 30 diamonds
    // loaded above cover it.
    const int expected =
        3 * Configures::stuff->at(1001).diamond + Configures::stuff->at(1002).diamond;
    EXPECT_EQ(static_cast<int>(box->getPrice()), expected);
    box->confirm();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(account().getStuffCount(1001), 0);
    EXPECT_EQ(account().getDiamond(), 30 - expected);
    // The bought units are spent at once and the stock of 1001 ends at 0, yet the account has
    // changed and must still be written.
    EXPECT_TRUE(Models::user->dirty);
}

// A purchase is a request to the host and an answer that comes later, matched by invokeId. The
// loading view is shown between the two, and the diamonds are credited when the answer arrives,
// not when the request is sent.
TEST_F(CostRulesTest, PurchaseCreditsDiamondsOnceOnSuccessOnly) {
    PayPoint* point = Configures::pay->defaultDiamond;
    ASSERT_NE(point, nullptr);
    for (bool approved : {false, true}) {
        SCOPED_TRACE(approved);
        loadState(playerState(0, 0));
        // Drops the messages of the previous pass, so that the log holds exactly this purchase's
        // request at index 0.
        host->async.clear();
        user().purchaseDiamond(point);
        EXPECT_EQ(scene->getLoading()->getShowCount(), 1);
        ASSERT_EQ(host->async.size(), 1u);
        auto request = parse(host->async[0]);
        EXPECT_STREQ(request["eventName"].GetString(), "payPay");
        // rfind with position 0 can match only at the start of the string, so this is a prefix
        // test. The part after the last underscore is left open here.
        EXPECT_EQ(std::string(request["data"]["tradeId"].GetString())
                      .rfind("towerfair2_dev_" + std::to_string(clock.now()) + "_", 0),
                  0u);
        EXPECT_EQ(request["data"]["productId"].GetString(), point->code);
        const int id = request["invokeId"].GetInt();
        // The verdict is the string "true" or "false", not a JSON boolean.
        const std::string verdict =
            approved ? R"({"isSuccess":"true"})" : R"({"isSuccess":"false"})";
        answerFromHost(answer(id, verdict));
        answerFromHost(answer(id, verdict));  // a repeated answer is not a second purchase
        EXPECT_EQ(account().getDiamond(), approved ? point->reward : 0);
        EXPECT_EQ(scene->getLoading()->getShowCount(), 0);
        EXPECT_EQ(tip(), approved ? info(InfoKeys::PurchaseDone) : "");
    }
}

// The requests of one event name the bridge sent the host, parsed.
std::vector<rapidjson::Document> sent(const RecordingTransport::Log& host, const char* name) {
    std::vector<rapidjson::Document> out;
    // The log is walked in the order of sending and is not emptied, so front() of the result is
    // the oldest request of that name and back() the newest.
    for (const std::string& message : host.async) {
        rapidjson::Document document;
        document.Parse(message.c_str(), message.size());
        // Messages that do not parse to an object are skipped. For an object, eventName must be
        // present and a string, since it is read without a check.
        if (document.IsObject() && std::string(document["eventName"].GetString()) == name) {
            // A rapidjson Document can be moved but not copied.
            out.push_back(std::move(document));
        }
    }
    return out;
}

// Both requests go out before either is answered and with the test clock left alone, so the time
// inside the trade id is the same in both and the rest of the id has to tell them apart.
TEST_F(CostRulesTest, TwoPurchasesInOneSecondHaveTheirOwnTradeIds) {
    PayPoint* point = Configures::pay->defaultDiamond;
    user().purchaseDiamond(point);
    user().purchaseDiamond(point);
    auto requests = sent(*host, "payPay");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_STRNE(requests[0]["data"]["tradeId"].GetString(),
                 requests[1]["data"]["tradeId"].GetString());
}

// The order protects the player's money: credit and trade id are written together first, then the
// store is told, and the ledger entry goes last. Were the store told before the save, a crash in
// between would lose a paid purchase; were the entry dropped before the store confirms, a purchase
// still listed there could be credited a second time.
TEST_F(CostRulesTest, AnApprovedPurchaseIsSavedWithItsTradeIdThenAcknowledgedAndForgotten) {
    // The acknowledgement hangs on the saved listener, so it is sent as a consequence of the save
    // and needs this registration.
    Models::setSavedListener(&BaseController::acknowledgePurchases);
    PayPoint* point = Configures::pay->defaultDiamond;
    loadState(playerState(0, 0));
    user().purchaseDiamond(point);
    auto pay = sent(*host, "payPay");
    ASSERT_EQ(pay.size(), 1u);
    const std::string tradeId = pay[0]["data"]["tradeId"].GetString();
    answerFromHost(answer(pay[0]["invokeId"].GetInt(), R"({"isSuccess":"true"})"));

    // The save on the disk holds the credit and the trade id together.
    rapidjson::Document* saved = nullptr;
    Models::parseLocalSave(saved, Models::kSaveFile);
    ASSERT_NE(saved, nullptr) << "the credit is saved at once";
    // The parsed document belongs to the caller, so it is taken over here and freed even when a
    // later ASSERT leaves the test.
    std::unique_ptr<rapidjson::Document> owned(saved);
    EXPECT_EQ((*saved)["user"]["diamond"].GetInt(), point->reward);
    ASSERT_TRUE(saved->HasMember("purchases"));
    EXPECT_EQ(std::string((*saved)["purchases"][0]["tradeId"].GetString()), tradeId);

    // Only then is the store told; once it confirms, the ledger lets the purchase go.
    auto acks = sent(*host, "payAcknowledge");
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(std::string(acks[0]["data"]["tradeId"].GetString()), tradeId);
    // Sending the acknowledgement is not enough to forget the purchase; the entry waits for the
    // store's answer.
    EXPECT_TRUE(Models::purchases->contains(tradeId));
    answerFromHost(answer(acks[0]["invokeId"].GetInt(), R"({"isSuccess":"true"})"));
    EXPECT_FALSE(Models::purchases->contains(tradeId));
    EXPECT_EQ(account().getDiamond(), point->reward);
}

// Restoring compares the store's list with the ledger. A listed trade id already in the ledger is
// acknowledged again without credit, a new one is credited, recorded and acknowledged, one with an
// unknown product is left alone, and a ledger entry missing from a complete list is dropped.
TEST_F(CostRulesTest, PurchasesTheStoreStillHoldsAreCreditedOnceAtStart) {
    Models::setSavedListener(&BaseController::acknowledgePurchases);
    PayPoint* point = Configures::pay->defaultDiamond;
    ASSERT_TRUE(Configures::pay->noviceGift.has_value());
    const PayPoint& gift = *Configures::pay->noviceGift;
    // The save knows "saved" (credited, acknowledgement lost) and "gone" (the store forgot it).
    std::string state = playerState(0, 0);
    // The last closing brace ends the root object, so the text inserted before it becomes a
    // further member of the root.
    state.insert(state.rfind('}'), R"(, "purchases": [{"tradeId": "saved", "productId": ")" +
                                       point->code +
                                       R"("}, {"tradeId": "gone", "productId": "x"}])");
    loadState(state);
    struct Case {
        const char* listing;
        int diamonds;  // after the answer
        int gifts;
        std::vector<std::string> acknowledged;
        std::vector<std::string> recorded;  // in the ledger after the answer
    };
    const std::string listing = R"({"complete":"true","purchases":[)"
                                R"({"tradeId":"saved","productId":")" +
                                point->code +
                                R"(","outerTid":"S-1"},)"
                                R"({"tradeId":"new","productId":")" +
                                gift.code +
                                R"(","outerTid":"S-2"},)"
                                R"({"tradeId":"later","productId":"no-such-pack"}]})";
    user().restorePurchases();
    auto asks = sent(*host, "payPending");
    ASSERT_EQ(asks.size(), 1u);
    answerFromHost(answer(asks[0]["invokeId"].GetInt(), listing));
    EXPECT_EQ(account().getDiamond(), gift.reward) << "only the new purchase is credited";
    // The product of "new" is the novice gift, so crediting it also counts a gift, as a direct
    // purchase of the gift does.
    EXPECT_EQ(account().getGiftCount(), 1);
    EXPECT_TRUE(Models::purchases->contains("saved"));
    EXPECT_TRUE(Models::purchases->contains("new"));
    EXPECT_FALSE(Models::purchases->contains("later"))
        << "its product is unknown: the store keeps it";
    EXPECT_FALSE(Models::purchases->contains("gone")) << "the complete list lacks it";
    std::vector<std::string> acked;
    for (const auto& ack : sent(*host, "payAcknowledge")) {
        acked.push_back(ack["data"]["tradeId"].GetString());
    }
    // Sorted because the order of the acknowledgements does not matter here, only which ones were
    // sent.
    std::sort(acked.begin(), acked.end());
    EXPECT_EQ(acked, (std::vector<std::string>{"new", "saved"}));

    // The same listing again (an acknowledgement the store never took) credits nothing more.
    user().restorePurchases();
    // The log still holds the first request too, so the newest one has to be answered; its
    // predecessor has already had its answer.
    asks = sent(*host, "payPending");
    answerFromHost(answer(asks.back()["invokeId"].GetInt(), listing));
    EXPECT_EQ(account().getDiamond(), gift.reward);
    EXPECT_EQ(account().getGiftCount(), 1);

    // A store that gives no list changes nothing.
    user().restorePurchases();
    asks = sent(*host, "payPending");
    answerFromHost(answer(asks.back()["invokeId"].GetInt(), "{}", 1));
    // An answer without a list must not be read as an empty complete list, or every recorded
    // purchase would be dropped from the ledger.
    EXPECT_TRUE(Models::purchases->contains("saved"));
}

// The time limit ends the waiting, not the purchase: the player may have paid although the answer
// is slow, so the request stays open for its answer after the loading view has gone.
TEST_F(CostRulesTest, AStoreThatDoesNotAnswerEndsTheWaitAndALateAnswerStillCredits) {
    PayPoint* point = Configures::pay->defaultDiamond;
    loadState(playerState(0, 0));
    user().purchaseDiamond(point);
    EXPECT_EQ(scene->getLoading()->getShowCount(), 1);
    auto* timers = TimerManager::getInstance();
    // Ten ticks count as one second. This loop stops 5 ticks short of the limit and the next one,
    // with 10 ticks, ends 5 past it.
    for (int tick = 0; tick < 10 * static_cast<int>(BaseController::kStoreTimeoutSeconds) - 5;
         ++tick) {
        timers->onTimer(TimerManager::kTick);
    }
    EXPECT_EQ(scene->getLoading()->getShowCount(), 1) << "still waiting just before the limit";
    for (int tick = 0; tick < 10; ++tick) {
        timers->onTimer(TimerManager::kTick);
    }
    EXPECT_EQ(scene->getLoading()->getShowCount(), 0);
    EXPECT_NE(tip().find("has not answered"), std::string::npos) << tip();
    EXPECT_FALSE(scene->getLoading()->isTouchBlocking()) << "the game is usable again";

    auto pay = sent(*host, "payPay");
    answerFromHost(answer(pay[0]["invokeId"].GetInt(), R"({"isSuccess":"true"})"));
    EXPECT_EQ(account().getDiamond(), point->reward);
    // The timeout has already taken back this purchase's show. A second hide would unbalance the
    // count and could remove the loading view from under another wait.
    EXPECT_EQ(scene->getLoading()->getShowCount(), 0) << "the late answer hides nothing more";
}

TEST_F(CostRulesTest, GiftPacksCreditDiamondsAndCountTheGift) {
    ASSERT_TRUE(Configures::pay->noviceGift.has_value());
    // Points into the optional held by the configuration, so it stays valid only while that value
    // is in place.
    PayPoint* gift = &*Configures::pay->noviceGift;
    user().purchaseNoviceGift(gift);
    auto request = parse(host->async.back());
    answerFromHost(answer(request["invokeId"].GetInt(), R"({"isSuccess":"true"})"));
    // The default account starts with 100 diamonds.
    EXPECT_EQ(account().getDiamond(), 100 + gift->reward);
    EXPECT_EQ(account().getGiftCount(), 1);
}

// Only the missing units of the next bag upgrade are bought, and either all of them or none: 2 x 4
// = 8 diamonds are needed, so with 7 no unit is bought, although one would be affordable.
TEST_F(CostRulesTest, MakeStuffFullBuysTheUpgradesLack) {
    // Bag level 1 needs 1001 x2 and 1002 x1 for the next level.
    struct Case {
        unsigned stuff;
        int diamonds;
        int spent;
        int added;
    };
    Configures::stuff->at(1001).diamond = 4;
    const Case cases[] = {
        {1001, 20, 8, 2},  // 2 missing at 4 each
        {1001, 7, 0, 0},   // not enough diamonds: the shop is offered
        {1009, 20, 0, 0},  // no upgrade needs it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stuff);
        loadState(playerState(0, c.diamonds));
        user().makeStuffFull(c.stuff);
        EXPECT_EQ(account().getDiamond(), c.diamonds - c.spent);
        EXPECT_EQ(account().getStuffCount(c.stuff), c.added);
        // The shop is expected only where the material is needed but the diamonds fall short,
        // which is the second case.
        EXPECT_EQ(openBox<LackDiamondBoxView>() != nullptr, c.spent == 0 && c.stuff == 1001);
        // Keeps a shop opened by one case from being found by the next.
        closeAllBoxes();
    }
}

// The warehouse holds 100 and 70.6 are there, so 29.4 units are missing. At 0.5 diamonds each that
// is 14.7, charged as 15, which takes 40 down to 25. Cancelling must leave both values untouched.
TEST_F(CostRulesTest, MakeBasicallyGoodsFullAsksFirstAndFillsTheWarehouse) {
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        loadState(playerState(0, 40));
        Models::user->warehouse->storage = 100;
        Configures::getBasicGoods()->valueDiamond = 0.5f;
        Models::user->basicGoods.setValue(70.6f);
        user().makeBasicallyGoodsFull();
        auto* box = openBox<ConfirmBoxView>();
        ASSERT_NE(box, nullptr);
        if (accept) {
            ASSERT_TRUE(clickOk(box));
        } else {
            auto* cancel = box->getPanel()->findChildByName("btnCancel");
            ASSERT_NE(cancel, nullptr);
            clickWidget(cancel);
        }
        EXPECT_EQ(account().getDiamond(), accept ? 25 : 40);
        // Basic goods are a fractional amount, hence the comparison with a tolerance.
        EXPECT_NEAR(account().getBasicGoods(), accept ? 100.0f : 70.6f, 0.01f);
    }
}

TEST_F(CostRulesTest, AchievementRewardIsPaidOnce) {
    AchievementInfo* elevator = account().getAchievement(AchievementType::ElevatorTasks);
    ASSERT_NE(elevator, nullptr);
    ASSERT_NE(elevator->getConfigure(), nullptr);
    const int reward = elevator->getConfigure()->reward;
    // Counts the achievement up to its configured target, one step a call, because the reward can
    // be received only from the reached state.
    for (int i = 0; i < elevator->getConfigure()->num; ++i) {
        user().updateAchievement(AchievementType::ElevatorTasks);
    }
    ASSERT_EQ(elevator->getState(), AchievementReached);
    user().receiveAchievement(elevator);
    // The first call has already taken the reward, so this one must add nothing to the 100
    // diamonds at the start plus the reward.
    user().receiveAchievement(elevator);
    EXPECT_EQ(account().getDiamond(), 100 + reward);
}

// With the materials in stock the controller upgrades directly and opens no box. At the last level
// there is no next entry, so a further call must change nothing and offer nothing, even though the
// stock of 1001 is used up.
TEST_F(CostRulesTest, UpgradesPayMaterialsAndStopAtTheLastLevel) {
    loadState(playerState(0, 0, "{}", R"({"1001": 2, "1002": 1, "1004": 1})"));
    const int bagBefore = account().getBag()->storage;
    user().upgradeBag();
    EXPECT_GT(account().getBag()->storage, bagBefore);
    EXPECT_EQ(account().getStuffCount(1001), 0);
    EXPECT_EQ(boxCount(), 0u);

    // Calls the model directly, past the controller's cost check, to reach the last level. Each
    // call has to move the bag on by one entry, or the loop would not end.
    while (account().getBag()->next != nullptr) {
        Models::user->upgradeBag();
    }
    const int last = account().getBag()->storage;
    user().upgradeBag();
    EXPECT_EQ(account().getBag()->storage, last);
    EXPECT_EQ(boxCount(), 0u);
}
