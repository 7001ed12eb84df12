/*
 * Fills the cards that compare the player's stock of a material with the amount needed, and lays
 * out the row they stand in. fill takes the held count from the user model, prices a shortage
 * through price and wires the purchase button. rowOf measures the row as the layout placed it, and
 * arrange uses those measures to centre however many cards are wanted.
 */
#include "views/boxes/MaterialCard.h"

#include <cmath>
#include <string>

#include "configures/Configures.h"
#include "controllers/Controllers.h"
#include "controllers/UserController.h"
#include "engine/base/Log.h"
#include "engine/ui/Widget.h"
#include "models/Models.h"
#include "models/UserInfo.h"
#include "views/ViewEffects.h"
#include "views/common/Widgets.h"

namespace materialcard {

namespace {

using widgets::child;
using widgets::setText;
using widgets::show;

constexpr AudioEffects kEffectClick = AudioEffects::Click;
const engine::Color3B kShort{255, 0, 0};
const engine::Color3B kEnough{156, 93, 0};

std::string cardName(unsigned index) {
    return "item" + std::to_string(index);
}

}  // namespace

int price(unsigned materialId, int lack) {
    auto found = Configures::stuff->find(materialId);
    if (found == Configures::stuff->end()) {
        engine::log("MaterialCard: no material record %u", materialId);
        return 0;
    }
    // Rounded up once for the whole shortage, not per unit: 3 units at 0.5 diamonds make 1.5 and
    // cost 2, where rounding each unit would cost 3.
    return static_cast<int>(
        std::ceil(static_cast<double>(lack) * static_cast<double>(found->second.diamond)));
}

void fill(engine::Node* card, unsigned materialId, int need, float pictureScale) {
    if (card == nullptr) {
        return;
    }
    engine::Node* img = child(card, "img");
    widgets::setPicture(img, "stuff/stuff_" + std::to_string(materialId) + ".png");
    if (img != nullptr) {
        img->setScale(pictureScale);
    }
    const int held = Models::user != nullptr ? Models::user->getStuffCount(materialId) : 0;
    // Holding exactly the needed amount counts as enough. Without a user model the held count is
    // 0, so a positive need shows as short.
    const bool lacking = held < need;
    engine::Node* count = child(card, "lbCount");
    setText(count, std::to_string(held));
    if (count != nullptr) {
        count->setColor(lacking ? kShort : kEnough);
    }
    setText(child(card, "lbNeed"), std::to_string(need));
    // Not by colour alone: a short card also wears the "!" mark, and its button says "Get".
    show(child(card, "markShort"), lacking);

    auto* get = dynamic_cast<engine::ui::Widget*>(child(card, "btnGet"));
    show(get, lacking);
    if (get == nullptr || !lacking) {
        return;
    }
    setText(child(get, "text"), Configures::getInfo(InfoKeys::GetLabel));
    setText(child(get, "lbDiamond"),
            std::string("x").append(std::to_string(price(materialId, need - held))));
    get->addClickEventListener([materialId](engine::Ref*) {
        playViewEffect(kEffectClick);
        if (Controllers::user != nullptr) {
            Controllers::user->makeStuffFull(materialId);
        }
    });
}

Row rowOf(engine::Node* parent) {
    Row row;
    // Counting stops at the first gap in the numbering: with item1, item2 and item4 the row has 2
    // slots.
    while (child(parent, cardName(row.slots + 1)) != nullptr) {
        ++row.slots;
    }
    if (row.slots == 0) {
        return row;
    }
    // Cards at x 100, 200, 300 and 400 give a middle of 250 and a step of 100. A single card gets
    // step 0, which avoids dividing by zero. Measure before the first arrange, because arrange
    // moves the cards and a later measurement would differ.
    const float first = child(parent, cardName(1))->getPositionX();
    const float last = child(parent, cardName(row.slots))->getPositionX();
    row.middle = (first + last) / 2;
    row.step = row.slots > 1 ? (last - first) / static_cast<float>(row.slots - 1) : 0;
    return row;
}

void arrange(engine::Node* parent, const Row& row, unsigned count) {
    for (unsigned i = 1; i <= row.slots; ++i) {
        engine::Node* card = child(parent, cardName(i));
        show(card, i <= count);
        if (i <= count) {
            // Offsets lie evenly around zero. With middle 250 and step 100, two cards get -0.5 and
            // +0.5 and stand at 200 and 300; three get -1, 0 and 1 and stand at 150, 250 and 350.
            // The row is centred only while count does not exceed row.slots.
            const float offset = static_cast<float>(i) - static_cast<float>(count + 1) / 2;
            card->setPositionX(row.middle + row.step * offset);
        }
    }
}

}  // namespace materialcard
