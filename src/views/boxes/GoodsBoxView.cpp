/*
 * Shows the warehouse level held by the user model and redraws it through goodsInit whenever the
 * notification hub reports an upgrade or a change of materials. init loads the panel, measures the
 * card row and subscribes; the destructor unsubscribes. The upgrade button only asks the user
 * controller, and the new figures appear when the WarehouseUpgraded notice comes back.
 */
#include "views/boxes/GoodsBoxView.h"

#include <string>

#include "configures/Configures.h"
#include "controllers/BaseController.h"
#include "controllers/Controllers.h"
#include "controllers/UserController.h"
#include "core/NotificationManager.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Widget.h"
#include "models/Models.h"
#include "models/UserInfo.h"
#include "views/ViewEffects.h"
#include "views/common/Widgets.h"

namespace {

using widgets::child;
using widgets::childAt;
using widgets::setText;
using widgets::show;

constexpr AudioEffects kEffectClick = AudioEffects::Click;
constexpr int kTextLimit = 255;
constexpr float kPictureScale = 1.2f;
constexpr float kSecondsPerHour = 3600;

// Income is stored per second, so 0.25 becomes 900 per hour. The cast drops any fraction: 1.44 per
// hour is shown as 1.
std::string perHour(const WarehouseConfigure& level) {
    return formatInfo(kTextLimit, Configures::getInfo(InfoKeys::WarehouseIncome).c_str(),
                      static_cast<unsigned>(level.income * kSecondsPerHour));
}

}  // namespace

bool GoodsBoxView::init() {
    if (!BaseNormalBoxView::init()) {
        return false;
    }
    panel_ = engine::LayoutLoader::createNode("goods.csb");
    // goodsInit uses the button and the content panel without checking them, so a layout without
    // them is refused here.
    if (panel_ == nullptr || child(panel_, "btnUpgrade") == nullptr ||
        child(panel_, "contentPanel") == nullptr || childAt(panel_, "bg/bg_") == nullptr) {
        engine::log("GoodsBoxView: goods.csb lacks its widgets");
        return false;
    }
    addChild(panel_);
    setText(childAt(panel_, "bg/title"), Configures::getInfo(InfoKeys::WarehouseTitle));
    setText(childAt(panel_, "bg/bg_/capCaption"), Configures::getInfo(InfoKeys::StoreCapacity));
    setText(childAt(panel_, "bg/bg_/speedCaption"), Configures::getInfo(InfoKeys::StoreProduction));
    setText(childAt(panel_, "bg/bg_/text1"), Configures::getInfo(InfoKeys::StoreNextLevel));
    setText(childAt(panel_, "bg/bg_/text2"), Configures::getInfo(InfoKeys::StoreMaterials));
    setText(child(panel_, "lbFull"), Configures::getInfo(InfoKeys::TopLevel));
    if (auto* button = dynamic_cast<engine::ui::Button*>(child(panel_, "btnUpgrade"))) {
        button->setTitleText(Configures::getInfo(InfoKeys::UpgradeLabel));
    }
    // Measured once from the layout as loaded, before any redraw arranges the cards; each redraw
    // passes it to arrange.
    row_ = materialcard::rowOf(child(panel_, "contentPanel"));

    auto* hub = NotificationManager::getInstance();
    hub->addObserver<UserStatus>(
        UserStatus::WarehouseUpgraded,
        [this](UserStatus const&, void*, void*) {
            updateGoods();
            goodsInit();
        },
        this, nullptr, PriorityLevel3);
    hub->addObserver<UserStatus>(
        UserStatus::StuffChanged, [this](UserStatus const&, void*, void*) { goodsInit(); }, this,
        nullptr, PriorityLevel3);
    return true;
}

GoodsBoxView::~GoodsBoxView() {
    // The observers registered in init capture this box, so they must go before it is freed or the
    // hub would call into a dead object.
    NotificationManager::getInstance()->removeObserver(this);
}

void GoodsBoxView::showBox() {
    goodsInit();
    scaleOut();
}

void GoodsBoxView::onOpenAnimationFinished() {
    addButtonClose();
}

void GoodsBoxView::closePopup(engine::Ref*) {
    playViewEffect(kEffectClick);
    removeFromParent();
}

void GoodsBoxView::goodsInit() {
    auto* upgrade = dynamic_cast<engine::ui::Widget*>(child(panel_, "btnUpgrade"));
    // Set before the level is looked up, so the button has its handler even when there is no
    // warehouse record and the rest is skipped.
    upgrade->addClickEventListener([](engine::Ref*) {
        playViewEffect(kEffectClick);
        if (Controllers::user != nullptr) {
            Controllers::user->upgradeWarehouse();
        }
    });
    WarehouseConfigure* level = Models::user != nullptr ? Models::user->getWarehouse() : nullptr;
    if (level == nullptr) {
        return;
    }
    setText(child(panel_, "lbCapacity"), std::to_string(level->storage));
    setText(child(panel_, "lbSpeed"), perHour(*level));

    // A level without a successor is the top one. Everything about the next level is hidden then
    // and the full sign is shown, and the other way round otherwise.
    const bool more = level->next != nullptr;
    auto* content = dynamic_cast<engine::ui::Widget*>(child(panel_, "contentPanel"));
    show(upgrade, more);
    show(content, more);
    show(child(panel_, "lbFull"), !more);
    show(child(panel_, "icoFull"), !more);
    show(child(panel_, "lbNextCapacity"), more);
    show(child(panel_, "lbNextSpeed"), more);
    for (const char* header : {"lstLine", "text1", "text2"}) {
        show(childAt(panel_, std::string("bg/bg_/") + header), more);
    }
    if (!more) {
        return;
    }
    content->setSwallowTouches(false);
    unsigned i = 0;
    // The upgrade's needs belong to the current level, not to the next. Cards are named from
    // item1, so i is raised before use and ends as the number of cards filled: three materials
    // fill item1 to item3 and arrange receives 3.
    for (const auto& [id, need] : level->stuff) {
        ++i;
        materialcard::fill(child(content, "item" + std::to_string(i)), id, need, kPictureScale);
    }
    materialcard::arrange(content, row_, i);
    setText(child(panel_, "lbNextCapacity"), std::to_string(level->next->storage));
    setText(child(panel_, "lbNextSpeed"), perHour(*level->next));
}

void GoodsBoxView::updateGoods() {
    // Redrawn first, so that the celebration is added to a panel already showing the current
    // level.
    goodsInit();
    addCelebration(panel_);
}
