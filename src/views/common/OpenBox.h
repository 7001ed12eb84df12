#pragma once

#include <utility>

#include "views/BaseSceneView.h"
#include "views/BoxView.h"

namespace widgets {

// Opens a panel box of class Box on the running scene's normal layer and fills it with its
// showBox(args...). Without a game scene, or when the box cannot be made (a single-instance box
// already open), nothing is shown and the answer is null.
template <class Box, class... Args>
Box* openNormalBox(Args&&... args) {
    BoxView<BaseNormalBoxView>* boxes = runningBoxes<BaseNormalBoxView>();
    Box* box = boxes != nullptr ? boxes->template createBox<Box>() : nullptr;
    if (box != nullptr) {
        box->showBox(std::forward<Args>(args)...);
    }
    return box;
}

// Makes a box of class Box on the running scene's top layer (confirmations, notices) for the
// caller to fill; null without a game scene or when it cannot be made.
template <class Box>
Box* openTopBox() {
    BoxView<BaseTopBoxView>* boxes = runningBoxes<BaseTopBoxView>();
    return boxes != nullptr ? boxes->template createBox<Box>() : nullptr;
}

}  // namespace widgets
