#include <string>

#include "BoxesFixture.h"
#include "configures/Configures.h"
#include "engine/ui/Button.h"
#include "models/BuildingInfo.h"
#include "models/FactoryInfo.h"
#include "models/HallInfo.h"
#include "models/ResidentInfo.h"
#include "views/boxes/ResidentBoxView.h"

// One resident's card: what it shows of her work, and when she may be taken off her seat.

namespace {

class ResidentBoxTest : public boxes_test::BoxesTest {
  protected:
    void SetUp() override {
        BoxesTest::SetUp();
        load("[]", "{}", "", R"({"10001": {"id": 10001, "hall": 1, "bed": 0}})", 100);
    }

    ResidentInfo* ada() const { return Models::building->getResident(10001); }
    FactoryInfo* bakery() const { return static_cast<FactoryInfo*>(Models::building->getFloor(2)); }
};

TEST_F(ResidentBoxTest, FireIsOfferedOnlyWithAJobAndNoRunningProduction) {
    ASSERT_NE(ada(), nullptr);
    const struct {
        const char* name;
        bool seated;
        bool producing;
        bool fireable;
    } cases[] = {{"no job", false, false, false},
                 {"seated, idle", true, false, true},
                 {"seated, producing her line", true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.seated) {
            bakery()->setResident(ada(), 0);
        }
        if (c.producing) {
            bakery()->addToStockList(0);
            ASSERT_TRUE(ada()->isWorking());
        }
        auto* box = scene->normalBoxes->createBox<ResidentBoxView>();
        ASSERT_NE(box, nullptr) << ::testing::PrintToString(logLines);
        box->showBox(ada());
        auto* fire = dynamic_cast<engine::ui::Button*>(box->getPanel()->getChildByName("btnFire"));
        ASSERT_NE(fire, nullptr);
        EXPECT_EQ(fire->isEnabled(), c.fireable);
        EXPECT_EQ(fire->isBright(), c.fireable);
        EXPECT_EQ(fire->isTouchEnabled(), c.fireable);
        // With a job her product shows in place of the "no job" text.
        EXPECT_EQ(box->getPanel()->getChildByName("icoCurrent")->isVisible(), c.seated);
        EXPECT_EQ(box->getPanel()->getChildByName("Text_25")->isVisible(), !c.seated);
        closeAllBoxes();
    }
}

// The share her level takes off a job's time is said in words under the level, not as a bare
// number.
TEST_F(ResidentBoxTest, TheLevelsSpeedUpIsLabelled) {
    auto* box = scene->normalBoxes->createBox<ResidentBoxView>();
    ASSERT_NE(box, nullptr);
    box->showBox(ada());
    const std::string expected =
        "Works " +
        std::to_string(Configures::system->residentStockReduceTimePer * ada()->getLevel()) +
        "% faster";
    EXPECT_EQ(boxes_test::textOf(box->getPanel()->getChildByName("lbIncrease")), expected);
}

}  // namespace
