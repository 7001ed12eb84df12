// Recruiting residents into the hall's beds and buying more beds, on the shipped tables.

#include <cstdio>

#include "ControllerFixture.h"
#include "core/GameRandom.h"
#include "engine/ui/Text.h"
#include "models/HallInfo.h"
#include "views/boxes/LackDiamondBoxView.h"

using namespace controllers_test;

namespace {

// Hall and bed are looked up on every call instead of being stored, so the helpers stay correct
// after loadState has replaced the building.
class EmployRulesTest : public ControllerTest {
  protected:
    HallInfo& hall() { return *Models::building->getHall(); }
    BedInfo* bed(unsigned index = 0) { return hall().getBed(index); }
    BedStates state(unsigned index = 0) { return bed(index)->getState(); }
    int cost(EmployType kind) { return Configures::recruit->at(kind).cost; }
    // The account takes a difference, not a total: going from 5 letters to 2 passes -3.
    void setLetters(int letters) { account().updateLetterCount(letters - account().getLetter()); }
    // Gives "" both when no confirmation box is open and when its label is not found, so compare
    // it with a text that is not empty.
    std::string confirmText() {
        auto* box = openBox<ConfirmBoxView>();
        auto* label =
            box != nullptr
                ? dynamic_cast<engine::ui::Text*>(box->getPanel()->findChildByName("lbText"))
                : nullptr;
        return label != nullptr ? label->getString() : "";
    }
};

// Normal recruitment is paid in letters and advanced in diamonds. The two short cases hold plenty
// of the other currency, which shows that neither stands in for the other.
TEST_F(EmployRulesTest, EachKindPaysItsPriceBeforeTheBedStartsRecruiting) {
    struct Case {
        const char* name;
        EmployType kind;
        int letters, diamonds;
        bool started;
    };
    const Case cases[] = {
        {"letters enough", EmployTypeNormal, 5, 0, true},
        {"letters short", EmployTypeNormal, 2, 100, false},
        {"diamonds enough", EmployTypeAdvanced, 0, 100, true},
        {"diamonds short", EmployTypeAdvanced, 50, 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadState(playerState(1000, c.diamonds));
        setLetters(c.letters);
        ASSERT_EQ(state(), BedStateEmpty);
        building().startEmploy(nullptr, bed(), c.kind);
        const bool letters = c.kind == EmployTypeNormal;
        // The price comes off just one currency, and only when the bed started; a refusal leaves
        // both as they were.
        EXPECT_EQ(account().getLetter(), c.letters - (c.started && letters ? cost(c.kind) : 0));
        EXPECT_EQ(account().getDiamond(), c.diamonds - (c.started && !letters ? cost(c.kind) : 0));
        EXPECT_EQ(state(), c.started ? BedStateEmploying : BedStateEmpty);
        if (!c.started) {
            // Letters are never bought: a tip. Diamonds lead to the diamond shop.
            EXPECT_EQ(tip(), letters ? info(InfoKeys::LackLetter) : "");
            EXPECT_EQ(openBox<LackDiamondBoxView>() != nullptr, !letters);
            closeAllBoxes();
            // A refused bed has no countdown to run.
            continue;
        }
        // The countdown ends with the candidates waiting in the bed.
        engine::Director::getInstance()->advance(
            static_cast<float>(Configures::system->residentEmployWaitingSec) + 0.5f);
        // Half a second beyond the waiting time was played, so the last tick falls within it.
        ASSERT_EQ(state(), BedStateEmployFinish);
        const std::size_t offered = bed()->getCandidates().size();
        // The number of candidates is drawn, so the test checks its range: at least one, at most
        // the kind's maximum.
        EXPECT_GE(offered, 1u);
        EXPECT_LE(offered, static_cast<std::size_t>(Configures::recruit->at(c.kind).numMax));
    }
}

// 1000 diamonds have to cover the limit and one attempt more, so that the refusal comes from the
// limit and not from the price.
TEST_F(EmployRulesTest, AdvancedRecruitmentStopsAtTheDailyLimitUntilTheNextDay) {
    loadState(playerState(1000, 1000));
    const int limit = Configures::system->employAdvanceMax;
    ASSERT_GT(limit, 0);
    for (int i = 0; i < limit; ++i) {
        building().startEmploy(nullptr, bed(), EmployTypeAdvanced);
        ASSERT_EQ(state(), BedStateEmploying) << i;
        // Frees the bed for the next attempt. It neither returns the diamonds nor lowers the day's
        // count, as the checks below rely on.
        hall().cancelEmploy(0);
    }
    EXPECT_EQ(account().getDiamond(), 1000 - limit * cost(EmployTypeAdvanced));

    // One more the same day: refused with the limit named, nothing paid.
    building().startEmploy(nullptr, bed(), EmployTypeAdvanced);
    char expected[256];
    // The info text is a printf format that takes the limit as its number.
    std::snprintf(expected, sizeof expected, info(InfoKeys::RecruitDailyLimit).c_str(), limit);
    EXPECT_EQ(confirmText(), expected);
    EXPECT_EQ(state(), BedStateEmpty);
    EXPECT_EQ(account().getDiamond(), 1000 - limit * cost(EmployTypeAdvanced));
    closeAllBoxes();

    // Letters are not limited.
    building().startEmploy(nullptr, bed(), EmployTypeNormal);
    EXPECT_EQ(state(), BedStateEmploying);
    hall().cancelEmploy(0);

    // The next day the count starts again.
    clock.advance(86400);
    building().startEmploy(nullptr, bed(), EmployTypeAdvanced);
    EXPECT_EQ(state(), BedStateEmploying);
    EXPECT_EQ(boxCount(), 0u);
}

// The path is question, OK, advert request, result. The bed may start at the last step alone, and
// an advert that was shown but not watched to its reward leaves it empty. Neither currency is
// touched.
TEST_F(EmployRulesTest, AdvertRecruitmentStartsOnlyWhenTheVideoWasWatched) {
    const struct {
        int result;
        bool started;
    } cases[] = {{QN::AdsResultVideoWatched, true}, {QN::AdsResultShown, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        loadState(playerState(1000, 100));
        // Emptied so that a request found below belongs to this case.
        host->async.clear();
        building().startEmploy(nullptr, bed(), EmployTypeAdvert);
        EXPECT_EQ(confirmText(), info(InfoKeys::AdvertRecruit));
        ASSERT_TRUE(clickOk(openBox<ConfirmBoxView>()));
        ASSERT_FALSE(host->async.empty()) << "the advert is asked for";
        EXPECT_EQ(state(), BedStateEmpty) << "nothing before the advert's result";
        // Hands the result straight to the advert controller, for the request it has pending, in
        // place of the host.
        ads().onCompleteCB(c.result, ads().getLastPending());
        EXPECT_EQ(state(), c.started ? BedStateEmploying : BedStateEmpty);
        EXPECT_EQ(account().getDiamond(), 100);
        EXPECT_EQ(account().getLetter(), 5);
        closeAllBoxes();
    }
}

// Every draw falls on level 1 and no level-1 kind is left to offer: nobody answers. The diamonds
// stay spent and the attempt counts towards the day's limit. (The tables are loaded afresh for
// every test.)
TEST_F(EmployRulesTest, NoCandidateIsATipWithNothingRefunded) {
    // Clearing the list proves something only if it held residents before.
    ASSERT_FALSE((*Configures::sortedResidents)[1].empty());
    (*Configures::sortedResidents)[1].clear();
    setRandomSource([](unsigned min, unsigned) { return min; });
    building().startEmploy(nullptr, bed(), EmployTypeAdvanced);
    // The source is shared by the whole process, so the default is put back right after the call,
    // before any check.
    setRandomSource(nullptr);
    EXPECT_EQ(tip(), info(InfoKeys::RecruitNoCandidate));
    EXPECT_EQ(state(), BedStateEmpty);
    EXPECT_EQ(account().getDiamond(), 100 - cost(EmployTypeAdvanced));
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("employ_count_2"), 1);
}

// The accepted case goes from 150 to 50 diamonds, and 99 is one short of the price. That case must
// lead to the diamond shop, while a declined question leads nowhere.
TEST_F(EmployRulesTest, MoreBedsCostAHundredDiamondsAfterTheQuestion) {
    struct Case {
        const char* name;
        int diamonds;
        bool accept;
        bool bought;
    };
    const Case cases[] = {
        {"accepted", 150, true, true},
        {"accepted, too few diamonds", 99, true, false},
        {"declined", 150, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadState(playerState(1000, c.diamonds));
        // The count includes the placeholder, which is the last bed while more can be bought.
        const std::size_t beds = hall().getBedCount();
        ASSERT_TRUE(hall().hasPlaceholder());
        building().expandBeds();
        EXPECT_EQ(confirmText(), info(InfoKeys::ConfirmBuyBeds));
        EXPECT_EQ(hall().getBedCount(), beds) << "nothing before the answer";
        if (c.accept) {
            ASSERT_TRUE(clickOk(openBox<ConfirmBoxView>()));
        } else {
            // Declines by closing the box without pressing a button.
            closeAllBoxes();
        }
        EXPECT_EQ(account().getDiamond(),
                  c.diamonds - (c.bought ? BuildingController::kExpandBedsPrice : 0));
        EXPECT_EQ(
            hall().getBedCount(),
            beds + (c.bought ? static_cast<std::size_t>(Configures::system->bedExpendCount) : 0u));
        EXPECT_EQ(openBox<LackDiamondBoxView>() != nullptr, c.accept && !c.bought);
        if (c.bought) {
            // The new beds come before the placeholder, empty.
            EXPECT_EQ(state(static_cast<unsigned>(beds) - 1), BedStateEmpty);
            // With 5 beds before, index 4 was the placeholder and is now an empty bed, and the
            // placeholder has moved to the new end.
            EXPECT_EQ(state(static_cast<unsigned>(hall().getBedCount()) - 1), BedStateExpend);
        }
        closeAllBoxes();
    }
}

}  // namespace
