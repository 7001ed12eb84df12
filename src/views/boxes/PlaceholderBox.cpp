/*
 * Draws a plain centred panel titled with a class name and, when an action is given, an OK button
 * that runs it. The panel is attached to the box passed in, which must not be null.
 */
#include "views/boxes/PlaceholderBox.h"

#include <set>
#include <string>

#include "engine/base/Log.h"
#include "engine/scene/Stage.h"
#include "engine/text/Label.h"
#include "engine/ui/Button.h"

namespace {

constexpr float kPanelWidth = 400;
constexpr float kPanelHeight = 260;

void logUnfinishedOnce(const char* className) {
    static std::set<std::string> logged;
    // insert() reports true only for a name not yet in the set. Names are compared by their text,
    // so opening the same class twice logs one line.
    if (logged.insert(className).second) {
        engine::log("%s: its own screen is unfinished; showing a plain panel", className);
    }
}

}  // namespace

void openPlaceholderPanel(BaseBoxView* box, const char* className, std::function<void()> action) {
    logUnfinishedOnce(className);
    const engine::Size size = engine::Stage::getInstance()->getWinSize();
    const engine::Vec2 centre{size.width / 2, size.height / 2};

    auto* panel =
        engine::LayerColor::create(engine::Color4B{255, 246, 224, 255}, kPanelWidth, kPanelHeight);
    panel->setName("placeholder");
    // The position is the panel's lower left corner, hence the half sizes: in a 960 by 640 window
    // it is 280, 190.
    panel->setPosition({centre.x - kPanelWidth / 2, centre.y - kPanelHeight / 2});
    box->addChild(panel);

    auto* title = engine::Label::createWithSystemFont(className, "Arial", 24);
    title->setName("lbClass");
    title->setTextColor(engine::Color4B{74, 47, 29, 255});
    title->setAnchorPoint({0.5f, 0.5f});
    title->setPosition({kPanelWidth / 2, kPanelHeight * 0.65f});
    panel->addChild(title);

    // An empty function tests false, so a box without an action gets no button.
    if (action) {
        auto* ok = engine::ui::Button::create("ui/btn_green_1.png", "ui/btn_green_2.png");
        ok->setName("btnOk");
        ok->setTitleText("OK");
        ok->setAnchorPoint({0.5f, 0.5f});
        ok->setPosition({kPanelWidth / 2, kPanelHeight * 0.25f});
        ok->addClickEventListener([action](engine::Ref*) { action(); });
        panel->addChild(ok);
    }
    box->scaleOut();
    box->addButtonClose();
}
