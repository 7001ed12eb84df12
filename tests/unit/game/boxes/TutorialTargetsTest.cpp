#include <functional>
#include <string>
#include <vector>

#include "BoxesFixture.h"
#include "engine/input/EventDispatcher.h"
#include "models/BuildingInfo.h"
#include "models/FactoryInfo.h"
#include "models/OrderFactoryInfo.h"
#include "views/boxes/FactoryBoxView.h"
#include "views/boxes/OrderBoxView.h"
#include "views/boxes/SelectWorkBoxView.h"

// The tutorial's steps inside the factory box and the order box (docs/tutorial.md): on a
// 480 x 800 frame, each step's rectangle lies on the widget the plan puts under it, and a tap in
// the rectangle, passed on as the guide passes it, does what the next step counts on. Each step
// taps a different corner of its rectangle, so the whole rectangle is checked, not its centre.

namespace {

using boxes_test::at;
using boxes_test::covers;
using boxes_test::worldRect;

// A corner of the rectangle, half a point inside it: 0 bottom left, then anticlockwise.
engine::Vec2 corner(const engine::Rect& r, int which) {
    const float x = which == 1 || which == 2 ? r.getMaxX() - 0.5f : r.getMinX() + 0.5f;
    const float y = which >= 2 ? r.getMaxY() - 0.5f : r.getMinY() + 0.5f;
    return {x, y};
}

struct Step {
    int step;
    engine::Rect rect;
    // The widget under the rectangle: a path from the box, "btnClose" being the box's own.
    const char* widget;
    std::function<void()> afterTap;
};

class TutorialTargetsTest : public boxes_test::BoxesTest {
  protected:
    void SetUp() override {
        BoxesTest::SetUp();
        useDesignFrame();
    }

    // The new player's state as the tutorial leaves it before step 7: the Bakery built on
    // floor 2; with `rolls` Bread Rolls in the bag and `residents` in the building.
    void loadTutorialState(int rolls, const std::string& residents = "{}") {
        std::string state =
            testsupport::readFile(boxes_test::repoDir() + "content/configures/config_default.json");
        replace(state, R"({"number": 2, "left_time": 0, "activated": false, "key": 13001})",
                R"({"number": 2, "left_time": 0, "activated": true, "key": 11001, "level": 1,
                    "waitingGoods": [null, null, null], "stockingGoods": null, "worker": []})");
        replace(state, R"("goods": {})", R"("goods": {"102": )" + std::to_string(rolls) + "}");
        replace(state, R"("resident": {})", R"("resident": )" + residents);
        loadState(state);
    }

    FactoryInfo* bakery() const { return static_cast<FactoryInfo*>(Models::building->getFloor(2)); }

    // Opens the box and lets its opening animation end (the close button comes with its end).
    template <class Box, class Model>
    Box* open(Model* model) {
        auto* box = scene->normalBoxes->createBox<Box>();
        EXPECT_NE(box, nullptr) << ::testing::PrintToString(logLines);
        if (box != nullptr) {
            box->showBox(model);
            advance(1.0f);
        }
        return box;
    }

    template <class Box>
    void walk(Box* box, const std::vector<Step>& steps) {
        ASSERT_NE(box, nullptr);
        for (const Step& s : steps) {
            SCOPED_TRACE("step " + std::to_string(s.step) + ": " + s.widget);
            const std::string path = s.widget;
            engine::Node* widget =
                path == "btnClose" ? box->getChildByName("btnClose") : at(box->getPanel(), path);
            ASSERT_NE(widget, nullptr);
            ASSERT_TRUE(boxes_test::shown(widget, nullptr));
            const engine::Rect r = worldRect(widget);
            EXPECT_TRUE(covers(r, s.rect)) << "widget " << boxes_test::describe(r);
            const engine::Vec2 point = corner(s.rect, s.step % 4);
            auto* touches = engine::Stage::getInstance()->getEventDispatcher();
            touches->dispatchTouch(engine::TouchPhase::Began, 0, point);
            touches->dispatchTouch(engine::TouchPhase::Ended, 0, point);
            advance(0.1f);
            s.afterTap();
        }
    }
};

TEST_F(TutorialTargetsTest, FactoryBoxSteps) {
    loadTutorialState(0);
    const engine::Rect product{140, 430, 200, 50};
    const auto jobs = [this](int waiting) {
        return [this, waiting] {
            EXPECT_NE(bakery()->getStockingGoods(), nullptr);
            EXPECT_EQ(bakery()->getWaitingGoodsCount(), waiting);
        };
    };
    walk(open<FactoryBoxView>(bakery()),
         {{8, product, "btnItem1", jobs(0)},
          {9, product, "btnItem1", jobs(1)},
          {10, product, "btnItem1", jobs(2)},
          {11, product, "btnItem1", jobs(3)},
          {12,
           {36, 522, 98, 44},
           "btnFast",
           [this] {
               EXPECT_FALSE(bakery()->getStockedGoods().empty()) << "the first rolls are made";
               EXPECT_EQ(bakery()->getWaitingGoodsCount(), 2);
           }},
          {13, {214, 13, 52, 52}, "btnClose", [this] { EXPECT_EQ(boxCount(), 0u); }}});
}

TEST_F(TutorialTargetsTest, OrderBoxSteps) {
    loadTutorialState(1);
    const int coins = account().getCoin();
    OrderInfo* first = Models::order->getOrder(0);
    walk(open<OrderBoxView>(Models::order),
         {{16, {238, 166, 150, 65}, "itemPanel/btnTrade", [this, first] {
               EXPECT_EQ(first->getState(), OrderStateSending);
               EXPECT_EQ(boxCount(), 0u) << "sending closes the box";
               // The truck's trip: the order comes back delivered.
               advance(static_cast<float>(first->getSendLeftTime()) + 1.5f);
               EXPECT_EQ(first->getState(), OrderStateSent);
           }}});
    // Step 17 taps the truck again: the box opens on the delivered order.
    walk(open<OrderBoxView>(Models::order),
         {{18,
           {245, 171, 140, 55},
           "itemPanel/btnGet",
           [this, coins] { EXPECT_GT(account().getCoin(), coins) << "the pay is booked"; }},
          {19, {214, 13, 52, 52}, "btnClose", [this] { EXPECT_EQ(boxCount(), 0u); }}});
}

TEST_F(TutorialTargetsTest, WorkerSeatAndTheLastClose) {
    loadTutorialState(0, R"({"10001": {"id": 10001, "hall": 1, "bed": 0}})");
    walk(open<FactoryBoxView>(bakery()),
         {{27,
           {54, 430, 48, 53},
           "btnItem1/btnP",
           [this] {
               EXPECT_NE(openBox<SelectWorkBoxView>(), nullptr) << "the worker list opens";
               // Step 28 picks her in that list; the factory box is left for step 29.
               scene->normalBoxes->closeBox(scene->normalBoxes->getBoxes().back().first);
           }},
          {29, {214, 13, 52, 52}, "btnClose", [this] { EXPECT_EQ(boxCount(), 0u); }}});
}

}  // namespace
