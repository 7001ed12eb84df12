// Prices and payments every payable rule shares: what lacks, what it costs in diamonds, and
// paying with or without covering the lack.

#include "RulesFixture.h"

using namespace rules_test;
using rules::Cover;
using rules::Payment;

using PaymentRulesTest = RulesTest;

// Every row quotes one payment, tries it without cover where something lacks, then pays it with
// cover. The player starts with 320 coins, 20 diamonds, three units of 103, one of 104 and 4 basic
// goods.
TEST_F(PaymentRulesTest, LacksArePricedAndPaidOnlyWhenCovered) {
    struct Case {
        const char* name;
        Payment payment;
        bool covered, coverable;
        int price;             // diamonds of the lack (or diamonds lacking)
        rules::CountMap lack;  // goods or stuff lacking
        bool paidWithCover;    // Cover::WithDiamonds pays it
        int diamondsAfter;     // after paying with cover, of 20
    };
    // 103 costs 1.5 and 104 0.4 diamonds per unit here; 101 is the basic goods, sold as a pack
    // of 50 for 6 diamonds; coins cost 0.05 diamonds each; stuff 1001 costs 3.
    const Case cases[] = {
        {"coins covered", Payment::coins(300), true, false, 0, {}, true, 20},
        {"coins lacking", Payment::coins(500), false, true, 9, {}, true, 11},
        {"diamonds short", Payment::diamonds(26), false, false, 6, {}, false, 20},
        {"letters short", Payment::letters(6), false, false, 0, {}, false, 20},
        {"goods lacking",
         Payment::goods({{103, 5}, {104, 2}}),
         false,
         true,
         4,
         {{103, 2}, {104, 1}},
         true,
         16},
        {"basic goods pack", Payment::goods({{101, 10}}), false, true, 6, {{101, 50}}, true, 14},
        {"stuff lacking", Payment::stuff({{1001, 3}}), false, true, 9, {{1001, 3}}, true, 11},
        {"lack dearer than the diamonds", Payment::coins(2000), false, true, 84, {}, false, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A covered payment changes the balances, so each row needs a fresh player.
        load(playerState(320, 20, R"({"103": 3, "104": 1})", "{}", "", 4));
        tower().getConfigure()->valueCoins = 0.05f;
        tower().getConfigure()->diamondGoods = 50;
        tower().getConfigure()->goodsDiamond = 6;
        Configures::goods->at(103).valueDiamond = 1.5f;
        Configures::goods->at(104).valueDiamond = 0.4f;
        Configures::stuff->at(1001).diamond = 3;

        // Prices are rounded up over the whole lack: 2 units at 1.5 and 1 at 0.4 make 3.4, so 4
        // diamonds. For 500 coins 180 are missing, which cost 9; for 2000 it is 1680, which cost
        // 84 and exceed the 20 held.
        const rules::Quote quote = rules::quote(state, c.payment);
        EXPECT_EQ(quote.covered, c.covered);
        // Only a real lack of coins, goods or stuff can be covered. Missing diamonds or letters
        // can't be bought, and a covered payment has nothing to cover.
        EXPECT_EQ(quote.coverable(), c.coverable);
        EXPECT_EQ(quote.diamonds, c.price);
        EXPECT_EQ(quote.lack, c.lack);
        // The covered row is left out because it would be paid here and then a second time below.
        if (!c.covered) {
            EXPECT_FALSE(rules::pay(state, quote, Cover::No)) << "a lack is never paid uncovered";
            EXPECT_EQ(user().getDiamond(), 20);
            EXPECT_EQ(user().getCoin(), 320);
        }
        // The same quote can be used again, since the failed attempt left the player as it was.
        EXPECT_EQ(rules::pay(state, quote, Cover::WithDiamonds), c.paidWithCover);
        EXPECT_EQ(user().getDiamond(), c.diamondsAfter);
    }
}

TEST_F(PaymentRulesTest, ACoveredLackLeavesNothingOfWhatWasShort) {
    load(playerState(320, 20, R"({"103": 3})", R"({"1001": 1})", "", 4));
    tower().getConfigure()->valueCoins = 0.05f;
    tower().getConfigure()->diamondGoods = 50;
    // Each payment gets its own new quote, because the one before has changed what the player
    // holds. Here 180 coins are bought to join the 320, and all 500 are spent.
    ASSERT_TRUE(rules::pay(state, rules::quote(state, Payment::coins(500)), Cover::WithDiamonds));
    EXPECT_EQ(user().getCoin(), 0);
    ASSERT_TRUE(
        rules::pay(state, rules::quote(state, Payment::goods({{103, 5}})), Cover::WithDiamonds));
    EXPECT_EQ(user().getGoodsCount(103), 0);
    ASSERT_TRUE(
        rules::pay(state, rules::quote(state, Payment::goods({{101, 10}})), Cover::WithDiamonds));
    // Basic goods are the exception that leaves a remainder, as they come in whole packs: 4 held
    // plus 50 bought minus 10 paid is 44.
    EXPECT_FLOAT_EQ(user().getBasicGoods(), 44);
    ASSERT_TRUE(
        rules::pay(state, rules::quote(state, Payment::stuff({{1001, 4}})), Cover::WithDiamonds));
    EXPECT_EQ(user().getStuffCount(1001), 0);
}

TEST_F(PaymentRulesTest, GrantsAddAndNeverGoBelowZero) {
    load(playerState(10, 0, R"({"103": 2})"));
    rules::grant(state, Payment::coins(5));
    rules::grant(state, Payment::diamonds(3));
    rules::grant(state, Payment::letters(2));
    // The negative count asks for five units when only two are held, so the result stops at 0 and
    // not at -3.
    rules::grant(state, Payment::goods({{103, -5}, {104, 2}}));
    EXPECT_EQ(user().getCoin(), 15);
    EXPECT_EQ(user().getDiamond(), 3);
    EXPECT_EQ(user().getLetter(), 7);
    EXPECT_EQ(user().getGoodsCount(103), 0);
    EXPECT_EQ(user().getGoodsCount(104), 2);
    // Granting also has to mark the player as changed.
    EXPECT_TRUE(user().dirty);
}
