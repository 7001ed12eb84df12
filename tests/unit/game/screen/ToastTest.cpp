/*
 * Opens one box after another on a running tower, shows a toast over it and compares the toast's
 * rectangle with the parts of the box that have to stay free. Those parts are gathered by walking
 * the box's node tree, so the test needs no list of positions for each box. The same walk serves a
 * second stage, where the toast is already up when a box opens. Game time moves only through
 * advance and step, which makes the moments of the checks exact.
 */
#include <functional>
#include <string>
#include <vector>

#include "ScreenFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "models/Models.h"
#include "models/OrderFactoryInfo.h"
#include "views/ConfirmBoxView.h"
#include "views/TipsView.h"
#include "views/boxes/AchievementBoxView.h"
#include "views/boxes/ChargeBoxView.h"
#include "views/boxes/GoodsBoxView.h"
#include "views/boxes/NoviceGiftBoxView.h"
#include "views/boxes/OrderBoxView.h"
#include "views/boxes/PersonalSetBoxView.h"
#include "views/boxes/StoreHouseBoxView.h"
#include "views/boxes/WorkerBoxView.h"
#include "views/common/OpenBox.h"

// A toast over an open box leaves the box's title and buttons readable and usable, and stays on
// the screen; without a box it drops in at the top edge as always.

namespace {

using screen_test::floors;
using screen_test::ScreenTest;

// The comparisons are strict, so rectangles that only share an edge do not overlap: a toast whose
// lower edge is at y 700 leaves free a title whose upper edge is at 700.
bool overlap(const engine::Rect& a, const engine::Rect& b) {
    return a.origin.x < b.origin.x + b.size.width && b.origin.x < a.origin.x + a.size.width &&
           a.origin.y < b.origin.y + b.size.height && b.origin.y < a.origin.y + a.size.height;
}

TEST_F(ScreenTest, AToastOverABoxLeavesItsTitleAndButtonsFree) {
    std::vector<unsigned> keys{10001};
    while (keys.size() < 10) {
        keys.push_back(13001);
    }
    std::string state =
        controllers_test::playerState(1000, 100, R"({"102": 3})", "{}", true, floors(keys));
    const std::string noOrders = R"("generated": [])";
    // The two orders give the order box cards to protect. The empty list has to be found in the
    // state text exactly as written: otherwise find gives npos and replace throws.
    state.replace(state.find(noOrders), noOrders.size(),
                  R"("generated": [{"state": 1, "leftTime": 0, "nameKey": 1, "goods": {"102": 2},
                                    "type": 0, "sendLeftTime": 0, "coin": 40},
                                   {"state": 1, "leftTime": 0, "nameKey": 4, "goods": {"103": 1},
                                    "type": 0, "sendLeftTime": 0, "coin": 60}])");
    ASSERT_NE(start(state), nullptr);
    ASSERT_EQ(Models::order->getOrderCount(), 2u);
    struct Case {
        const char* box;
        std::function<engine::Node*()> open;
    };
    // Each entry holds a function and not a box, so a box is created only when its turn comes,
    // after the one before it has been removed.
    const Case cases[] = {
        {"orders", [] { return widgets::openNormalBox<OrderBoxView>(Models::order); }},
        {"warehouse", [] { return widgets::openNormalBox<GoodsBoxView>(); }},
        {"bag", [] { return widgets::openNormalBox<StoreHouseBoxView>(); }},
        {"diamond shop", [] { return widgets::openNormalBox<ChargeBoxView>(); }},
        {"workers", [] { return widgets::openNormalBox<WorkerBoxView>(); }},
        {"achievements", [] { return widgets::openNormalBox<AchievementBoxView>(); }},
        {"settings", [] { return widgets::openNormalBox<PersonalSetBoxView>(); }},
        {"beginner's gift", [] { return widgets::openNormalBox<NoviceGiftBoxView>(); }},
        {"confirmation",
         [this] {
             auto* box = scene->topBoxes->createBox<ConfirmBoxView>();
             if (box != nullptr) {
                 box->showBox("Sure?", [](void*) {});
             }
             return box;
         }},
    };
    // The parts of a box a toast must leave free: its title band and what the player can tap
    // on it (buttons, touchable cards), as far as it shows inside its scrolling list.
    using Parts = std::vector<std::pair<std::string, engine::Rect>>;
    // A std::function gives the lambda a name by which it can call itself for the children. `clip`
    // is the area in which a node can be seen, at first the whole screen.
    std::function<void(engine::Node*, const engine::Rect&, Parts&)> keepClear =
        [&](engine::Node* node, const engine::Rect& clip, Parts& out) {
            // A hidden node hides its children too, so the whole branch is left out.
            if (!node->isVisible()) {
                return;
            }
            auto* widget = dynamic_cast<engine::ui::Widget*>(node);
            const bool list = dynamic_cast<engine::ui::ScrollView*>(node) != nullptr;
            const bool tappable =
                widget != nullptr && !list &&
                (widget->isTouchEnabled() || dynamic_cast<engine::ui::Button*>(node) != nullptr);
            // The walk stops at a matching node, because its rectangle stands for what lies inside
            // it. A scrolling list is touchable as well but is not taken as a part; otherwise it
            // would count as one large button and its cards would not be looked at.
            if (node->getName() == "ribbon" || node->getName() == "title" || tappable) {
                if (overlap(worldRect(node), clip)) {
                    out.emplace_back(node->getName(), worldRect(node).intersection(clip));
                }
                return;
            }
            for (engine::Node* child : node->getChildren()) {
                // Inside a list the clip becomes the list's own rectangle. With a list from y 100
                // to 500, a card from 450 to 550 counts as 450 to 500, and a card wholly outside
                // is dropped.
                keepClear(child, list ? worldRect(node) : clip, out);
            }
        };
    TipsView* tips = main->getTips();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        engine::Node* box = c.open();
        ASSERT_NE(box, nullptr);
        advance(0.3f);  // open
        tips->show("Not enough coins");
        advance(0.5f);  // the toast is in
        const engine::Rect banner = worldRect(tips->getBanner());
        EXPECT_GE(banner.getMinY(), 0);
        EXPECT_LE(banner.getMaxY(), 800);
        EXPECT_FLOAT_EQ(tips->getBanner()->getOpacity(), 255);
        Parts parts;
        keepClear(box, engine::Rect{0, 0, 480, 800}, parts);
        // With no parts the loop below would pass without checking anything.
        EXPECT_FALSE(parts.empty());
        for (const auto& [name, rect] : parts) {
            EXPECT_FALSE(overlap(banner, rect)) << name << " is covered";
        }
        // By now 2.5 seconds have passed since the toast was shown, and it has to be gone before
        // the next box gets its own.
        advance(2.0f);
        EXPECT_FALSE(tips->isShowing());
        box->removeFromParent();
        step(1);
    }

    // With the boxes closed the toast drops in from the top edge again; a box opened while it
    // shows moves it out of the way for the rest of its time.
    tips->show("Not enough coins");
    // No time has passed since show, so this is the starting point: the top edge, from which the
    // banner then moves down by its own height.
    EXPECT_FLOAT_EQ(tips->getBanner()->getPositionY(), 800);
    advance(0.5f);
    EXPECT_FLOAT_EQ(tips->getBanner()->getPositionY(), 800 - TipsView::kBannerHeight);
    engine::Node* box = widgets::openNormalBox<OrderBoxView>(Models::order);
    ASSERT_NE(box, nullptr);
    advance(0.3f);
    EXPECT_TRUE(tips->isShowing());
    Parts parts;
    keepClear(box, engine::Rect{0, 0, 480, 800}, parts);
    for (const auto& [name, rect] : parts) {
        EXPECT_FALSE(overlap(worldRect(tips->getBanner()), rect)) << name << " is covered";
    }
    // This makes 2.3 seconds since show, 1.8 of them with the box open; opening the box must not
    // start the toast's time again.
    advance(1.5f);
    EXPECT_FALSE(tips->isShowing()) << "the toast keeps its time";
}

}  // namespace
