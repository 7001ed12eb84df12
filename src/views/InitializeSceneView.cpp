/*
 * Shows the title picture and, on request, a menu with the two ways into the game. init() adds
 * only the picture; initLoginBtn() adds the buttons later. Both click handlers end in startGame(),
 * which passes the choice to the system controller and does nothing when there is none.
 */
#include "views/InitializeSceneView.h"

#include "controllers/Controllers.h"
#include "controllers/SystemController.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Stage.h"
#include "engine/ui/Button.h"
#include "views/common/Widgets.h"

namespace {

void startGame(bool visitor) {
    if (Controllers::system != nullptr) {
        Controllers::system->startGame(visitor);
    }
}

}  // namespace

InitializeSceneView* InitializeSceneView::create() {
    auto* scene = new InitializeSceneView();
    if (!scene->init()) {
        delete scene;
        return nullptr;
    }
    scene->autorelease();
    return scene;
}

bool InitializeSceneView::init() {
    if (!BaseSceneView::init()) {
        return false;
    }
    const engine::Size size = engine::Stage::getInstance()->getWinSize();
    auto* picture = engine::Sprite::create("items/main.png");
    picture->setName("main");
    picture->setPosition({size.width / 2, size.height / 2});
    addChild(picture);
    return true;
}

void InitializeSceneView::initLoginBtn() {
    // The menu is found by its name, so a repeated call adds no second pair of buttons.
    if (widgets::child(this, "loginMenu") != nullptr) {
        return;
    }
    const engine::Size size = engine::Stage::getInstance()->getWinSize();
    auto* menu = engine::Node::create();
    menu->setName("loginMenu");
    menu->setPosition({size.width / 4, size.height / 4});

    auto* account = engine::ui::Button::create("items/btn_360_1.png", "items/btn_360_2.png");
    account->setName("btnAccount");
    // Positions are relative to the menu, so the two quarters add up to the middle of the screen.
    // At 480 by 800 the menu stands at (120, 200) and this button at (120, 40) in it, which is
    // (240, 240) in the scene.
    account->setPosition({size.width / 4, size.height / 20});
    account->addClickEventListener([this](engine::Ref* sender) { acountClick(sender); });
    menu->addChild(account);

    auto* visitor =
        engine::ui::Button::create("items/btn_visitor_1.png", "items/btn_visitor_2.png");
    visitor->setName("btnVisitor");
    // One button height below the account button, so that one must exist first: with a height of
    // 60 the y is 40 - 60 = -20 in the menu.
    visitor->setPosition({size.width / 4, size.height / 20 - account->getContentSize().height});
    visitor->addClickEventListener([this](engine::Ref* sender) { visitorClick(sender); });
    menu->addChild(visitor);
    addChild(menu);
}

void InitializeSceneView::acountClick(engine::Ref* /*sender*/) {
    startGame(false);
}

void InitializeSceneView::visitorClick(engine::Ref* /*sender*/) {
    startGame(true);
}
