#pragma once

#include <utility>

#include "views/BaseSceneView.h"
#include "views/BoxView.h"

namespace widgets {

// Makes a box of class Box on the running scene's layer of `Layer` boxes (BaseNormalBoxView,
// BaseTopBoxView) for the caller to fill; null without a game scene, or when the box cannot be
// made (a single-instance box already open). Every box of the game is opened through here.
template <class Box, class Layer>
Box* makeBox() {
    BoxView<Layer>* boxes = runningBoxes<Layer>();
    return boxes != nullptr ? boxes->template createBox<Box>() : nullptr;
}

// Opens a panel box of class Box on the normal layer and fills it with its showBox(args...);
// null when nothing is shown.
template <class Box, class... Args>
Box* openNormalBox(Args&&... args) {
    Box* box = makeBox<Box, BaseNormalBoxView>();
    if (box != nullptr) {
        box->showBox(std::forward<Args>(args)...);
    }
    return box;
}

// Makes a box of class Box on the top layer (confirmations, notices) for the caller to fill.
template <class Box>
Box* openTopBox() {
    return makeBox<Box, BaseTopBoxView>();
}

}  // namespace widgets
