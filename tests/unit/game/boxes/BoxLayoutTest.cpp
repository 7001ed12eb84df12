#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "BoxesFixture.h"
#include "controllers/BaseController.h"
#include "engine/text/Label.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "models/BuildingInfo.h"
#include "models/FactoryInfo.h"
#include "views/boxes/FactoryBoxView.h"
#include "views/boxes/OrderBoxView.h"

// The boxes' texts keep to their places at 480 x 800: the longest customer name and the longest
// lock text fit their areas, and no text runs into the picture or the button beside it.

namespace {

using boxes_test::apart;
using boxes_test::at;
using boxes_test::covers;
using boxes_test::describe;
using boxes_test::worldRect;

// The lines `text` breaks into in `width` points, word by word, in the widget's font; a word
// wider than the width makes a line of its own.
std::vector<float> lineWidths(const engine::ui::Text& widget, const std::string& text,
                              float width) {
    const engine::Label* renderer = widget.getRenderer();
    auto measure = [renderer](const std::string& s) {
        engine::Label* probe = engine::Label::createWithSystemFont(s, renderer->getSystemFontName(),
                                                                   renderer->getSystemFontSize());
        return probe->getContentSize().width;
    };
    std::vector<float> lines;
    std::string line;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        const std::string longer = line.empty() ? word : line + " " + word;
        if (!line.empty() && measure(longer) > width) {
            lines.push_back(measure(line));
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.empty()) {
        lines.push_back(measure(line));
    }
    return lines;
}

// Every text fits the widget's area: no line wider than it, no more lines than its height holds.
void expectFits(engine::Node* node, const std::vector<std::string>& texts) {
    auto* widget = dynamic_cast<engine::ui::Text*>(node);
    ASSERT_NE(widget, nullptr);
    const engine::Size area = widget->getContentSize();
    engine::Label* one =
        engine::Label::createWithSystemFont("Ag", widget->getRenderer()->getSystemFontName(),
                                            widget->getRenderer()->getSystemFontSize());
    const float lineHeight = one->getContentSize().height;
    for (const std::string& text : texts) {
        const std::vector<float> lines = lineWidths(*widget, text, area.width);
        EXPECT_LE(static_cast<float>(lines.size()) * lineHeight, area.height + 1) << text;
        EXPECT_LE(*std::max_element(lines.begin(), lines.end()), area.width) << text;
    }
}

struct Apart {
    const char* a;
    const char* b;
};

void expectApart(engine::Node* root, const std::vector<Apart>& pairs) {
    for (const Apart& p : pairs) {
        engine::Node* a = at(root, p.a);
        engine::Node* b = at(root, p.b);
        ASSERT_NE(a, nullptr) << p.a;
        ASSERT_NE(b, nullptr) << p.b;
        EXPECT_TRUE(apart(worldRect(a), worldRect(b)))
            << p.a << " " << describe(worldRect(a)) << " runs into " << p.b << " "
            << describe(worldRect(b));
    }
}

class BoxLayoutTest : public boxes_test::BoxesTest {
  protected:
    void SetUp() override {
        BoxesTest::SetUp();
        useDesignFrame();
    }
};

TEST_F(BoxLayoutTest, OrderSlotsHoldEveryCustomerName) {
    std::string orders = "[";
    for (int i = 0; i < 6; ++i) {
        orders += std::string(i == 0 ? "" : ", ") +
                  R"({"state": 1, "leftTime": 0, "nameKey": 1, "goods": {"102": 1}, "type": 0,
                      "sendLeftTime": 0, "coin": 25})";
    }
    load(orders + "]", R"({"102": 1})");
    auto* box = scene->normalBoxes->createBox<OrderBoxView>();
    ASSERT_NE(box, nullptr);
    box->showBox(Models::order);
    advance(1.0f);

    std::vector<std::string> names;
    for (const auto& [type, group] : *Configures::orderNames) {
        for (const auto& [key, record] : group) {
            names.push_back(record.name);
        }
    }
    ASSERT_FALSE(names.empty());
    for (unsigned slot = 1; slot <= 6; ++slot) {
        const std::string s = "order" + std::to_string(slot);
        SCOPED_TRACE(s);
        expectFits(at(box->getPanel(), s + "/lbName"), names);
        expectApart(box->getPanel(), {{(s + "/lbName").c_str(), (s + "/item").c_str()},
                                      {(s + "/lbName").c_str(), (s + "/markOk").c_str()},
                                      {(s + "/f_finish").c_str(), (s + "/item").c_str()}});
        EXPECT_TRUE(covers(worldRect(box->slotWidget(slot)),
                           worldRect(at(box->getPanel(), s + "/lbName"))));
    }
    // The two rows of slots stand clear of each other and of the detail below them.
    expectApart(box->getPanel(), {{"order1", "order4"}, {"order4", "detailBg"}});
}

TEST_F(BoxLayoutTest, ProductTextsStayClearOfTheirNeighbours) {
    // A level-3 Bakery alone in the tower: its second and third products are locked.
    load("[]", "{}",
         R"([{"number": 1, "left_time": 0, "activated": true, "key": 10001},
             {"number": 2, "left_time": 0, "activated": true, "key": 11001, "level": 3,
              "waitingGoods": [{"cost": {}, "key": 102, "left_time": 30, "costRealTime": 30,
                                "count": 2}, null, null],
              "stockingGoods": {"cost": {}, "key": 102, "left_time": 30, "costRealTime": 30,
                                "count": 2},
              "worker": []}])");
    auto* box = scene->normalBoxes->createBox<FactoryBoxView>();
    ASSERT_NE(box, nullptr);
    box->showBox(static_cast<FactoryInfo*>(Models::building->getFloor(2)));
    advance(1.0f);
    engine::Node* panel = box->getPanel();

    // The lock's text with the largest count any product needs; the widest making time.
    int most = 0;
    for (const auto& [key, goods] : *Configures::goods) {
        most = std::max(most, goods.unlock + 1);
    }
    expectFits(
        at(panel, "btnItem2/lock/lb"),
        {formatInfo(255, Configures::getInfo(InfoKeys::UnlockNeedsFactories).c_str(), most, most)});
    auto* time = dynamic_cast<engine::ui::TextBMFont*>(at(panel, "btnItem1/lbTime"));
    ASSERT_NE(time, nullptr);
    time->setString("59m59s");

    expectApart(panel, {{"btnItem1/lbTime", "btnItem1/img"},
                        {"btnItem1/lbTime", "btnItem1/material1/ico"},
                        {"btnItem2/lock/lb", "btnItem2/img"},
                        {"btnItem2/lock/lb", "btnItem2/material1/ico"},
                        {"btnItem2/lock", "btnItem2/lbCount"},
                        {"item1/mask", "lbQueue"},
                        {"item0/lbCount", "btnFast"},
                        {"btnItem1", "btnItem2"},
                        {"btnItem1", "item5"}});
    EXPECT_TRUE(covers(worldRect(at(panel, "bg")), worldRect(at(panel, "btnItem3"))));
}

}  // namespace
