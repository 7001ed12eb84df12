/*
 * Shows one newly unlocked factory kind in the floor half of the unlock layout. init loads the
 * layout, checks the nodes and hides the goods half; showBox then stores the record and callback,
 * fills the picture, name and factory count, and ends with scaleOut. The OK button reaches
 * closePopup, which gives the stored callback to closeAfter.
 */
#include "views/boxes/UnLockBuildingBoxView.h"

#include <string>

#include "configures/Configures.h"
#include "controllers/BaseController.h"
#include "core/Texts.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "models/BuildingInfo.h"
#include "models/Models.h"
#include "views/ViewEffects.h"
#include "views/building/ScreenCommon.h"
#include "views/common/Widgets.h"

namespace {

using widgets::child;

constexpr AudioEffects kEffectClick = AudioEffects::Click;
constexpr AudioEffects kEffectUnlock = AudioEffects::Unlock;
constexpr int kTextLimit = 255;
// Cuts a piece 310 wide and 130 high, starting at (50, 20), out of the floor picture.
const engine::Rect kFloorPictureRect{50, 20, 310, 130};

}  // namespace

bool UnLockBuildingBoxView::init() {
    if (!BaseTopBoxView::init()) {
        return false;
    }
    panel_ = engine::LayoutLoader::createNode("unlockLayer.csb");
    auto* ok = dynamic_cast<engine::ui::Widget*>(child(panel_, "btnOK"));
    if (panel_ == nullptr || ok == nullptr || child(panel_, "floorPanel") == nullptr ||
        child(panel_, "itemPanel") == nullptr) {
        engine::log("UnLockBuildingBoxView: unlockLayer.csb lacks its widgets");
        return false;
    }
    addChild(panel_);
    ok->addClickEventListener([this](engine::Ref* sender) { closePopup(sender); });
    // The mirror of UnLockBoxView, which keeps itemPanel and hides floorPanel.
    child(panel_, "itemPanel")->setVisible(false);
    return true;
}

void UnLockBuildingBoxView::showBox(FloorConfigure* record,
                                    std::function<void(void*)> const& callback) {
    record_ = record;
    callback_ = callback;
    playViewEffect(kEffectUnlock);
    engine::Node* floorPanel = child(panel_, "floorPanel");
    if (auto* panel = dynamic_cast<engine::ui::Widget*>(floorPanel)) {
        // Lets touches on the panel carry on to what lies beneath; unlike the goods box, a tap
        // here is no way to close.
        panel->setSwallowTouches(false);
    }
    // A null record leaves the layout's own picture and name in place, and the box still opens
    // with the factory count.
    if (record != nullptr) {
        if (auto* img = dynamic_cast<engine::ui::ImageView*>(child(floorPanel, "img"))) {
            img->loadTexture(screen::pictureName("floors/%d_f.png", static_cast<int>(record->id)));
            // The crop follows the load because it applies to the picture just set.
            img->setTextureRect(kFloorPictureRect);
        }
        if (auto* name = dynamic_cast<engine::ui::Text*>(child(floorPanel, "lbFloorName"))) {
            name->setString(texts::tr(record->name));
        }
    }
    const int factories =
        Models::building != nullptr ? Models::building->getFloorCount(FloorTypeFactory, true) : 0;
    if (auto* text = dynamic_cast<engine::ui::Text*>(child(panel_, "lbText"))) {
        text->setString(formatInfo(
            kTextLimit, Configures::getInfo(InfoKeys::UnlockedFactory).c_str(), factories));
    }
    scaleOut();
}

// Null until showBox has been given a record. The pointer is borrowed: this class never frees it.
FloorConfigure* UnLockBuildingBoxView::getRecord() const {
    return record_;
}

void UnLockBuildingBoxView::closePopup(engine::Ref* sender) {
    (void)sender;
    closeAfter(kEffectClick, callback_);
}
