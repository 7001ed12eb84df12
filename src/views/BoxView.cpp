/*
 * Makes the masks and does the closing for a box layer, while createBox in the header pairs each
 * box with a fresh mask. Both work on boxes_, which runs from oldest to newest, so back() is the
 * newest box with its mask. The instantiations at the end supply the code behind the header's
 * extern declarations.
 */
#include "views/BoxView.h"

#include <algorithm>

#include "engine/base/RefPtr.h"
#include "engine/input/EventDispatcher.h"
#include "engine/scene/Stage.h"

template <class T>
engine::LayerColor* BoxView<T>::makeMask() {
    const engine::Size size = engine::Stage::getInstance()->getWinSize();
    auto* mask =
        engine::LayerColor::create(engine::Color4B{0, 0, 0, kMaskOpacity}, size.width, size.height);
    mask->setIgnoreAnchorPointForPosition(false);
    mask->setAnchorPoint({0.5f, 0.5f});
    mask->setPosition({size.width / 2, size.height / 2});
    // The listener claims and swallows touches whatever the mask's opacity, so a mask faded to 0
    // still blocks what lies beneath it.
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*, engine::Node*) { return true; };
    engine::Stage::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, mask);
    return mask;
}

template <class T>
bool BoxView<T>::closeBox(T* box) {
    auto it = std::find_if(boxes_.begin(), boxes_.end(),
                           [box](const auto& pair) { return pair.first == box; });
    if (it == boxes_.end()) {
        return false;
    }
    engine::LayerColor* mask = it->second;
    boxes_.erase(it);
    // The box may be closing from inside one of its own handlers (its close button): it stays
    // alive until the end of the frame.
    engine::keepToFrameEnd(box);
    removeChild(box, true);
    removeChild(mask, true);
    // Closing the newest of three boxes darkens the second's mask; closing an older one leaves the
    // newest mask as dark as it was.
    if (!boxes_.empty()) {
        boxes_.back().second->setOpacity(kMaskOpacity);
    }
    return true;
}

template class BoxView<BaseNormalBoxView>;
template class BoxView<BaseTopBoxView>;
