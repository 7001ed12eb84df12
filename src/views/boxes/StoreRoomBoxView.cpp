/*
 * Shows a collection room as one card per set, with its collectibles in a row, the set's icon and
 * its bonus line. init checks the layout and wires the close button; showBox first adds cards
 * where the layout has too few, then walks the room's sets in order and fills item1, item2 and so
 * on. Whether a set is complete is worked out while its collectibles are drawn, so the icon and
 * the bonus colours come after them.
 */
#include "views/boxes/StoreRoomBoxView.h"

#include <cmath>
#include <string>

#include "configures/Configures.h"
#include "controllers/BaseController.h"
#include "core/Texts.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "models/CollectionRoomInfo.h"
#include "views/PuritySpriteFactory.h"
#include "views/common/Widgets.h"

namespace {

using widgets::child;
using widgets::setText;

constexpr int kTextLimit = 255;
constexpr float kCollectibleY = 120;
constexpr float kCollectibleScale = 0.85f;
constexpr std::uint8_t kMissingOpacity = 100;
const engine::Color3B kMissing{0, 0, 0};
const engine::Color3B kDimmed{166, 166, 166};
const engine::Color4B kBonusColour{201, 110, 20, 255};
const engine::Color4B kPlain{255, 255, 255, 255};
constexpr const char* kGreyIcon = "icoGrey";

std::string collectiblePicture(unsigned key) {
    return "collection/collection_" + std::to_string(key) + ".png";
}

// The set's icon (its first collectible) in colour, or hidden under a grey copy.
void showIcon(engine::Node* item, unsigned firstKey, bool complete) {
    auto* ico = dynamic_cast<engine::ui::ImageView*>(child(item, "ico"));
    if (ico == nullptr) {
        return;
    }
    // The picture is loaded first, so that a grey copy made below starts from this set's icon.
    ico->loadTexture(collectiblePicture(firstKey));
    ico->setVisible(complete);
    // A complete set needs no grey copy, and the lookup by name keeps an item to one.
    if (complete || child(item, kGreyIcon) != nullptr) {
        return;
    }
    if (engine::ui::ImageView* grey = PuritySpriteFactory::create(ico)) {
        grey->setName(kGreyIcon);
        // The icon is already hidden here, so the copy is shown explicitly and takes its position,
        // scale and z-order.
        grey->setVisible(true);
        grey->setPosition(ico->getPosition());
        grey->setScale(ico->getScaleX(), ico->getScaleY());
        item->addChild(grey, ico->getLocalZOrder());
    }
}

}  // namespace

bool StoreRoomBoxView::init() {
    if (!BaseTopBoxView::init()) {
        return false;
    }
    panel_ = engine::LayoutLoader::createNode("showroomLayer.csb");
    auto* close = dynamic_cast<engine::ui::Widget*>(child(panel_, "btnClose"));
    // showBox uses "lst" as a scroll view without a null test, so a layout where that cast fails
    // must be refused here.
    if (panel_ == nullptr || close == nullptr ||
        dynamic_cast<engine::ui::ScrollView*>(child(panel_, "lst")) == nullptr) {
        engine::log("StoreRoomBoxView: showroomLayer.csb lacks its widgets");
        return false;
    }
    addChild(panel_);
    setText(widgets::childAt(panel_, "bg/title"),
            Configures::getInfo(InfoKeys::CollectionRoomTitle));
    close->addClickEventListener([this](engine::Ref*) { removeFromParent(); });
    return true;
}

void StoreRoomBoxView::showBox(CollectionRoomInfo* room) {
    room_ = room;
    auto* list = dynamic_cast<engine::ui::ScrollView*>(child(panel_, "lst"));
    list->setSwallowTouches(true);
    list->setClippingEnabled(true);
    list->setClippingType(engine::ui::Layout::ClippingType::Scissor);
    if (room_ == nullptr) {
        return;
    }
    // A card for every set: the layout's, then copies of its first, empty one for the sets after.
    if (auto* cards = dynamic_cast<engine::ui::ListView*>(list)) {
        auto* first = dynamic_cast<engine::ui::Widget*>(child(list, "item1"));
        // With 3 cards in the layout and 5 sets this adds item4 and item5. It must run before the
        // loop below puts collectibles on item1, or the copies would carry them too.
        for (std::size_t n = cards->getItems().size() + 1;
             first != nullptr && n <= room_->getFields().size(); ++n) {
            engine::ui::Widget* card = first->clone();
            card->setName("item" + std::to_string(n));
            cards->pushBackCustomItem(card);
        }
    }
    unsigned i = 0;
    for (const auto& [key, collectibles] : room_->getFields()) {
        // The number moves on even when a card is missing, so the later sets keep their own cards.
        engine::Node* item = child(list, "item" + std::to_string(++i));
        if (item == nullptr) {
            engine::log("StoreRoomBoxView: no card for collection set %u", key);
            continue;
        }
        // Name and bonus come from the first collectible's field. An empty set has none, so its
        // name is blank and its icon and bonus line are left as they are.
        CollectionFieldConfigure* field =
            collectibles.empty() ? nullptr : collectibles.front().getField();
        setText(child(item, "lbName"), field != nullptr ? texts::tr(field->name) : "");
        // n collectibles leave n + 1 gaps: a card 400 wide with 3 of them places them at 100, 200
        // and 300. The added 1 also keeps an empty set from dividing by zero.
        const float step =
            item->getContentSize().width / static_cast<float>(collectibles.size() + 1);
        bool complete = true;
        for (std::size_t j = 0; j < collectibles.size(); ++j) {
            const CollectionInfo* one = &collectibles[j];
            auto* sprite = engine::Sprite::create(collectiblePicture(one->getKey()));
            if (sprite == nullptr) {
                continue;
            }
            sprite->setName("collection" + std::to_string(one->getKey()));
            sprite->setPosition({step * static_cast<float>(j + 1), kCollectibleY});
            sprite->setScale(kCollectibleScale);
            if (!one->isReceived()) {
                complete = false;
                // A collectible not yet received shows as a faint black shape, at opacity 100 of
                // 255.
                sprite->setColor(kMissing);
                sprite->setOpacity(kMissingOpacity);
            }
            item->addChild(sprite);
        }
        if (!collectibles.empty()) {
            showIcon(item, collectibles.front().getKey(), complete);
        }
        auto* bonus = dynamic_cast<engine::ui::Text*>(child(item, "lbAdditional"));
        if (bonus != nullptr && field != nullptr) {
            // The buff is a fraction shown as a percentage: 0.15 prints 15. Rounding matters
            // because a bare cast would cut a product just below a whole number down by one.
            bonus->setString(formatInfo(kTextLimit,
                                        Configures::getInfo(InfoKeys::CollectionBonus).c_str(),
                                        static_cast<int>(std::lround(field->buff * 100))));
            bonus->setTextColor(complete ? kBonusColour : kPlain);
            // The tint applies on top of the text colour, so white leaves the bonus colour as it
            // is, while kDimmed greys the plain white text of an incomplete set.
            bonus->setColor(complete ? engine::Color3B{255, 255, 255} : kDimmed);
        }
    }
}
