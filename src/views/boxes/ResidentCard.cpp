/*
 * Loads the hall layout and fills resident cards cloned from its template. A box gets the layout
 * from loadHallLayout, clones a card and hands the clone to fill, which writes texts and pictures
 * from the resident and its configure; highlight switches the selection light on its own. Nothing
 * is kept here between calls: the grey heart and the figure that fill adds are found again by
 * their node names.
 */
#include "views/boxes/ResidentCard.h"

#include "configures/Configures.h"
#include "core/Texts.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Widget.h"
#include "models/ResidentInfo.h"
#include "views/PuritySpriteFactory.h"
#include "views/building/ResidentView.h"
#include "views/common/Widgets.h"

namespace residentcard {

namespace {

using widgets::child;
using widgets::setText;
using widgets::show;

constexpr float kFigureScale = 0.65f;
constexpr const char* kGreyHeart = "icoFavouratGrey";
constexpr const char* kFigure = "figure";

}  // namespace

std::string goodsPicture(unsigned goodsId) {
    return "material/material_" + std::to_string(goodsId) + ".png";
}

// The root is tested first, so the lookups run on a loaded layout. They check that each name is
// present, not its type, so callers still cast what they use and test the result.
engine::Node* loadHallLayout(const char* owner) {
    engine::Node* root = engine::LayoutLoader::createNode("hallLayer.csb");
    if (root == nullptr || child(root, "bg") == nullptr || child(root, "lst") == nullptr ||
        child(root, "btnPerson") == nullptr || child(root, "btnPerson1") == nullptr ||
        child(root, "recruitPanel") == nullptr || child(root, "recruitResult") == nullptr) {
        engine::log("%s: hallLayer.csb lacks its widgets", owner);
        return nullptr;
    }
    return root;
}

void highlight(engine::ui::Widget* card, bool on) {
    show(child(card, "light"), on);
}

void fill(engine::ui::Widget* card, ResidentInfo* resident, float figureAnchorY) {
    if (card == nullptr || resident == nullptr || resident->getConfigure() == nullptr) {
        return;
    }
    ResidentConfigure* kind = resident->getConfigure();
    setText(child(card, "lbName"), texts::tr(kind->name));
    setText(child(card, "text_1"), Configures::getInfo(InfoKeys::ResidentLevel));
    setText(child(card, "text_2"), Configures::getInfo(InfoKeys::ResidentFavourite));
    // The bar is full at level 6: level 3 gives 3 * 100 / 6 = 50 percent.
    if (auto* bar = dynamic_cast<engine::ui::LoadingBar*>(child(card, "starBar"))) {
        bar->setPercent(static_cast<float>(resident->getLevel()) * 100.0f / 6.0f);
    }
    auto* goodAt = dynamic_cast<engine::ui::ImageView*>(child(card, "icoGoodAt"));
    if (goodAt != nullptr && kind->expertGoodsId) {
        goodAt->loadTexture(goodsPicture(*kind->expertGoodsId));
    }
    show(goodAt, goodAt != nullptr && kind->expertGoodsId.has_value());

    // The goods are asked for only when there is a job. Null therefore covers both no job and a
    // job without goods, and either way the icon hides and the no-job line shows.
    GoodsConfigure* working = resident->hasJob() ? resident->getWorkingGoods() : nullptr;
    auto* current = dynamic_cast<engine::ui::ImageView*>(child(card, "icoCurrent"));
    if (current != nullptr && working != nullptr) {
        current->loadTexture(goodsPicture(working->id));
    }
    show(current, working != nullptr);
    engine::Node* noJob = child(card, "text_2_0");
    setText(noJob, Configures::getInfo(InfoKeys::ResidentNoJob));
    show(noJob, working == nullptr);

    auto* heart = dynamic_cast<engine::ui::ImageView*>(child(card, "icoFavourat"));
    const bool likes = resident->hasJob() && resident->isDreamGoods();
    show(heart, likes);
    // The grey copy takes the hidden heart's position, scale and z-order. The lookup by name keeps
    // a second fill of the same card from stacking another copy.
    if (heart != nullptr && !likes && child(card, kGreyHeart) == nullptr) {
        if (engine::ui::ImageView* grey = PuritySpriteFactory::create(heart)) {
            grey->setName(kGreyHeart);
            grey->setVisible(true);
            grey->setPosition(heart->getPosition());
            grey->setScale(heart->getScaleX(), heart->getScaleY());
            card->addChild(grey, heart->getLocalZOrder());
        }
    }

    engine::Node* place = child(card, "img");
    show(place, false);
    // The layout's "img" just marks the spot where the figure stands. The negative x scale mirrors
    // the figure, and the lookup by name keeps a card to one figure.
    if (place != nullptr && child(card, kFigure) == nullptr) {
        if (ResidentView* figure = ResidentView::create(kind)) {
            figure->setName(kFigure);
            figure->setScale(-kFigureScale, kFigureScale);
            figure->setAnchorPoint({0.5f, figureAnchorY});
            figure->setPosition(place->getPosition());
            card->addChild(figure, 1);
        }
    }
}

}  // namespace residentcard
