#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/scene/Node.h"
#include "views/BaseBoxView.h"

// One of a scene's two box layers. Every open box sits above its own mask; only the newest
// mask darkens the screen. The list owns nothing: boxes and masks are children of the layer.
template <class T>
class BoxView : public engine::Layer {
  public:
    static constexpr std::uint8_t kMaskOpacity = 128;

    static BoxView* create() {
        auto* layer = new BoxView();
        if (!layer->init()) {
            delete layer;
            return nullptr;
        }
        layer->autorelease();
        return layer;
    }

    // A new box of class U on this layer, or null when it cannot be created. The caller fills
    // it (its showBox) and starts its opening animation.
    template <class U>
    U* createBox() {
        static_assert(std::is_base_of_v<T, U>, "a box opens on the layer of its own kind");
        U* box = U::create();
        if (box == nullptr) {
            return nullptr;
        }
        if (!boxes_.empty()) {
            boxes_.back().second->setOpacity(0);
        }
        const int n = static_cast<int>(boxes_.size());
        engine::LayerColor* mask = makeMask();
        addChild(mask, n + 1);
        addChild(box, n + 2);
        boxes_.emplace_back(box, mask);
        return box;
    }

    // Closes `box`: the box and its mask leave the layer (with cleanup) and the mask now on top
    // darkens the screen again. False when the box is not on this layer.
    bool closeBox(T* box);

    const std::vector<std::pair<T*, engine::LayerColor*>>& getBoxes() const { return boxes_; }
    std::size_t size() const { return boxes_.size(); }

  protected:
    BoxView() = default;

  private:
    static engine::LayerColor* makeMask();

    std::vector<std::pair<T*, engine::LayerColor*>> boxes_;
};

class BaseNormalBoxView;
class BaseTopBoxView;
extern template class BoxView<BaseNormalBoxView>;
extern template class BoxView<BaseTopBoxView>;
