// Recruiting, seating and sending away residents, and more beds, with no screen.

#include "RulesFixture.h"
#include "engine/base/Director.h"
#include "models/FactoryInfo.h"
#include "models/HallInfo.h"
#include "models/ResidentInfo.h"
#include "models/rules/BuildingRules.h"
#include "models/rules/ResidentRules.h"

using namespace rules_test;
using rules::Cover;

namespace {

// Adds shortcuts to the hall and the recruit prices, and a helper that takes one resident through
// the whole recruitment.
class ResidentRulesTest : public RulesTest {
  protected:
    HallInfo* hall() { return tower().getHall(); }
    int cost(EmployType kind) { return Configures::recruit->at(kind).cost; }
    // Recruits on bed 0 until a candidate can be taken in, and takes the first.
    ResidentInfo* recruitOne() {
        // The price of one normal recruit is added first, so the helper doesn't depend on the
        // letters already held.
        user().updateLetterCount(cost(EmployTypeNormal));
        // Recruiting returns an outcome with several values instead of a bool, so it has to be
        // compared with Started.
        if (rules::execute(state, rules::Recruit{hall(), 0, EmployTypeNormal}) !=
            rules::Recruited::Started) {
            return nullptr;
        }
        // The countdown ends with the candidates waiting in the bed.
        engine::Director::getInstance()->advance(
            static_cast<float>(Configures::system->residentEmployWaitingSec) + 0.5f);
        // The extra half second above makes sure the countdown has run out, as candidates can be
        // taken only after it.
        if (!rules::execute(state, rules::TakeCandidate{hall()->getBed(0), 0})) {
            return nullptr;
        }
        return hall()->getBed(0)->getResident();
    }
};

TEST_F(ResidentRulesTest, EachRecruitKindHasItsPrice) {
    struct Case {
        const char* name;
        EmployType kind;
        rules::Currency currency;
        bool free;
    };
    const Case cases[] = {
        {"normal", EmployTypeNormal, rules::Currency::Letter, false},
        {"advanced", EmployTypeAdvanced, rules::Currency::Diamond, false},
        {"advert", EmployTypeAdvert, rules::Currency::Coin, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const rules::Verdict verdict = rules::check(state, rules::Recruit{hall(), 0, c.kind});
        ASSERT_FALSE(verdict.refused);
        // A free recruit carries no price at all, not a price of zero, so callers must test for it
        // before reading the payment.
        ASSERT_EQ(verdict.price.has_value(), !c.free);
        if (!c.free) {
            EXPECT_EQ(verdict.price->payment.currency, c.currency);
            EXPECT_EQ(verdict.price->payment.amount, cost(c.kind));
        }
    }
    // A recruit without a hall is refused, not dereferenced.
    EXPECT_TRUE(rules::check(state, rules::Recruit{nullptr, 0, EmployTypeNormal}).refused);
}

TEST_F(ResidentRulesTest, ARecruitPaysAndAdvancedOnesStopAtTheDailyLimit) {
    user().updateLetterCount(100);
    const rules::Recruit intent{hall(), 0, EmployTypeNormal};
    const int letters = user().getLetter();
    ASSERT_EQ(rules::execute(state, intent), rules::Recruited::Started);
    EXPECT_EQ(user().getLetter(), letters - cost(EmployTypeNormal));
    EXPECT_TRUE(hall()->getBed(0)->hasState(BedStateEmploying));
    // Cancelling empties bed 0 again, which the checks on the same bed below rely on.
    ASSERT_TRUE(rules::execute(state, rules::CancelRecruit{hall(), 0}));
    EXPECT_TRUE(hall()->getBed(0)->hasState(BedStateEmpty));
    // Advanced recruits stop at the day's limit.
    const rules::Recruit advanced{hall(), 0, EmployTypeAdvanced};
    for (int i = 0; i < Configures::system->employAdvanceMax; ++i) {
        EXPECT_FALSE(rules::check(state, advanced).refused) << i;
        // The day's counter is raised by hand and no recruit is carried out, so no diamonds are
        // spent. With a limit of 3 the checks at 0, 1 and 2 pass, and the one after the loop is
        // refused.
        hall()->incTodayEmployCount(EmployTypeAdvanced);
    }
    EXPECT_EQ(rules::check(state, advanced).reason, InfoKeys::RecruitDailyLimit);
    EXPECT_FALSE(rules::check(state, intent).refused) << "letters are not limited";
}

// The resident is seated, put to work, freed and finally expelled, and each step needs the state
// left by the one before.
TEST_F(ResidentRulesTest, AWorkingResidentStaysOnTheLineAndAnExpelledOneLeaves) {
    ResidentInfo* resident = recruitOne();
    ASSERT_NE(resident, nullptr);
    auto* factory = floor<FactoryInfo>(2);
    ASSERT_TRUE(rules::execute(state, rules::Seat{resident, factory, 0}));
    EXPECT_EQ(factory->getResident(0), resident);
    EXPECT_TRUE(rules::check(state, rules::Seat{resident, factory, 99}).refused);
    // The job needs basic goods to start, and only a running job makes the resident busy.
    user().basicGoods.setValue(150);
    ASSERT_TRUE(rules::execute(state, rules::StartJob{factory, 0}));
    ASSERT_TRUE(resident->isWorking());
    EXPECT_EQ(rules::check(state, rules::Unseat{resident}).reason, InfoKeys::ResidentBusy);
    EXPECT_FALSE(rules::execute(state, rules::Unseat{resident}));
    // Ending the job frees the resident, so the same request that was refused above now succeeds.
    factory->finishStock();
    ASSERT_TRUE(rules::execute(state, rules::Unseat{resident}));
    EXPECT_EQ(factory->getResident(0), nullptr);
    // The key is copied first because the resident must not be read once expelled.
    const unsigned key = resident->getKey();
    ASSERT_TRUE(rules::execute(state, rules::Expel{key}));
    EXPECT_EQ(tower().getResident(key), nullptr);
    EXPECT_TRUE(rules::check(state, rules::Expel{key}).refused);
}

TEST_F(ResidentRulesTest, MoreBedsCostTheirDiamonds) {
    const std::size_t beds = hall()->getBedCount();
    const rules::Verdict verdict = rules::check(state, rules::AddBeds{});
    EXPECT_EQ(verdict.price->payment.amount, rules::kAddBedsPrice);
    ASSERT_TRUE(rules::execute(state, rules::AddBeds{}));
    EXPECT_GT(hall()->getBedCount(), beds);
    // The price takes the whole starting balance, so the next purchase finds nothing to pay with.
    EXPECT_EQ(user().getDiamond(), 0);
    // Cover doesn't help here, since a lack of diamonds can't be made up with diamonds.
    EXPECT_FALSE(rules::execute(state, rules::AddBeds{}, Cover::WithDiamonds));
    // With an empty balance the missing amount is the full price.
    EXPECT_EQ(rules::check(state, rules::AddBeds{}).missingDiamonds(state, Cover::No),
              rules::kAddBedsPrice);
}

}  // namespace
