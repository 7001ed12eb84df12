/*
 * Fills the goods half of the unlock layout from the building configuration's unlock list and
 * shows it as a box. init loads and checks the layout, so it must have succeeded before showBox,
 * which uses the checked nodes without testing them again. showBox keeps the callback, adds one
 * card per goods entry, writes the factory count and ends with scaleOut. Both the OK button and
 * the goods panel lead to closePopup, which passes the kept callback to closeAfter.
 */
#include "views/boxes/UnLockBoxView.h"

#include <string>
#include <vector>

#include "configures/Configures.h"
#include "controllers/BaseController.h"
#include "core/Texts.h"
#include "engine/actions/Action.h"
#include "engine/animation/Armature.h"
#include "engine/animation/ArmatureData.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "models/BuildingInfo.h"
#include "models/Models.h"
#include "views/ViewEffects.h"
#include "views/common/Widgets.h"

namespace {

using widgets::child;

constexpr AudioEffects kEffectClick = AudioEffects::Click;
constexpr AudioEffects kEffectUnlock = AudioEffects::Unlock;
constexpr int kTextLimit = 255;
constexpr float kGlowScale = 0.7f;
// The resting scale of the goods picture and the low end of its pulse; kPicturePulse is the high
// end.
constexpr float kPictureScale = 1.5f;
constexpr float kPicturePulse = 1.8f;
constexpr float kCardScale = 0.8f;
constexpr float kCardY = 80;

// The glow that turns behind an unlocked goods, or null when its animation is missing.
engine::Armature* glow() {
    const std::string name = engine::ArmatureCache::getInstance()->addFiles(
        "animation/wpsj_back.png", "animation/wpsj_back.plist", "animation/wpsj_back.xml");
    if (name.empty()) {
        return nullptr;
    }
    auto* armature = engine::Armature::create(name);
    // Ends the actions on the armature itself when a movement completes; the card holding it keeps
    // its own actions.
    armature->setCompletionCallback(
        [](engine::Armature* done, const std::string&, bool) { done->stopAllActions(); });
    armature->play("wpsj_bk");
    return armature;
}

// One cycle lasts two seconds: half a second growing to 1.8, half a second held, half a second
// back to 1.5, half a second held. The picture should already be at kPictureScale when this
// starts, or the first cycle begins from another size.
engine::Action* pulse() {
    return engine::RepeatForever::create(engine::Sequence::create(
        {engine::ScaleTo::create(0.5f, kPicturePulse), engine::DelayTime::create(0.5f),
         engine::ScaleTo::create(0.5f, kPictureScale), engine::DelayTime::create(0.5f)}));
}

}  // namespace

bool UnLockBoxView::init() {
    if (!BaseTopBoxView::init()) {
        return false;
    }
    panel_ = engine::LayoutLoader::createNode("unlockLayer.csb");
    auto* ok = dynamic_cast<engine::ui::Widget*>(child(panel_, "btnOK"));
    if (panel_ == nullptr || ok == nullptr || child(panel_, "floorPanel") == nullptr ||
        child(child(child(panel_, "itemPanel"), "lst"), "item") == nullptr) {
        engine::log("UnLockBoxView: unlockLayer.csb lacks its widgets");
        return false;
    }
    // The panel joins the box after the checks, so a failed init leaves no half-built layout
    // attached.
    addChild(panel_);
    ok->addClickEventListener([this](engine::Ref* sender) { closePopup(sender); });
    // The same layout also serves UnLockBuildingBoxView, which hides itemPanel and keeps
    // floorPanel.
    child(panel_, "floorPanel")->setVisible(false);
    return true;
}

void UnLockBoxView::showBox(std::function<void(void*)> const& callback) {
    callback_ = callback;
    playViewEffect(kEffectUnlock);
    std::vector<GoodsConfigure*> goods;
    // Without a building or its configuration the list stays empty: the box still opens, with no
    // cards.
    if (Models::building != nullptr && Models::building->getConfigure() != nullptr) {
        goods = Models::building->getConfigure()->unlockMaterial;
    }

    engine::Node* itemPanel = child(panel_, "itemPanel");
    if (auto* panel = dynamic_cast<engine::ui::Widget*>(itemPanel)) {
        panel->addClickEventListener([this](engine::Ref* sender) { closePopup(sender); });
    }
    engine::Node* list = child(itemPanel, "lst");
    auto* item = dynamic_cast<engine::ui::Widget*>(child(list, "item"));
    // The item is a pattern for cloning and stays hidden in the list, so every card has to be made
    // visible by itself.
    item->setVisible(false);
    const float width = list->getContentSize().width;
    const auto n = static_cast<float>(goods.size());
    for (std::size_t k = 0; k < goods.size(); ++k) {
        if (goods[k] == nullptr) {
            continue;
        }
        engine::ui::Widget* card = item->clone();
        card->setName("card" + std::to_string(k + 1));
        card->setVisible(true);
        const engine::Size size = card->getContentSize();
        if (engine::Armature* back = glow()) {
            back->setAnchorPoint({0.5f, 0.5f});
            back->setPosition({size.width / 2, size.height / 2});
            back->setScale(kGlowScale);
            // The glow goes in at order 0 and the picture and name are raised to 1, which keeps
            // the glow behind them.
            card->addChild(back, 0);
        }
        if (auto* img = dynamic_cast<engine::ui::ImageView*>(child(card, "img"))) {
            img->loadTexture("material/material_" + std::to_string(goods[k]->id) + ".png");
            img->setScale(kPictureScale);
            img->setLocalZOrder(1);
            img->runAction(pulse());
        }
        if (auto* name = dynamic_cast<engine::ui::Text*>(child(card, "lbName"))) {
            name->setString(texts::tr(goods[k]->name));
            name->setLocalZOrder(1);
        }
        // Spreads the cards evenly with equal margins: a list 600 wide with two goods puts them at
        // x 200 and 400. A null entry still counts in n and k, so its place stays empty instead of
        // the others closing up.
        card->setPosition({width / (n + 1) * static_cast<float>(k + 1), kCardY});
        card->setScale(kCardScale);
        list->addChild(card);
    }

    const int factories =
        Models::building != nullptr ? Models::building->getFloorCount(FloorTypeFactory, true) : 0;
    if (auto* text = dynamic_cast<engine::ui::Text*>(child(panel_, "lbText"))) {
        text->setString(formatInfo(kTextLimit, Configures::getInfo(InfoKeys::UnlockedGoods).c_str(),
                                   factories));
    }
    scaleOut();
}

void UnLockBoxView::closePopup(engine::Ref* sender) {
    (void)sender;
    // The callback is handed over rather than called here, so closeAfter decides when it runs
    // relative to the closing.
    closeAfter(kEffectClick, callback_);
}
