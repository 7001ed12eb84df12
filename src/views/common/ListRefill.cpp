/*
 * Swaps a panel's list for a fresh clone of its template and carries the scroll position across.
 * Callers run begin(), add the items, then call restore() on the same object, which holds the
 * position in between.
 */
#include "views/common/ListRefill.h"

#include "engine/ui/Layout.h"
#include "views/common/Widgets.h"

engine::ui::ListView* ListRefill::begin(engine::Node* panel, engine::ui::ListView* source,
                                        engine::ui::ListView*& list, int maskZ) {
    if (source == nullptr || panel == nullptr) {
        return nullptr;
    }
    source->setClippingEnabled(true);
    source->setClippingType(engine::ui::Layout::ClippingType::Stencil);
    source->setVisible(false);
    source->removeAllItems();
    for (const char* mask : {"mask1", "mask2"}) {
        if (engine::Node* node = widgets::child(panel, mask)) {
            node->setLocalZOrder(maskZ);
        }
    }
    keepScroll_ = false;
    // The position has to be read before the old list leaves the panel; on a first fill there is
    // none to keep.
    if (list != nullptr) {
        keepScroll_ = true;
        scroll_ = list->getInnerContainerPosition();
        list->removeFromParent();
        list = nullptr;
    }
    list = dynamic_cast<engine::ui::ListView*>(source->clone());
    if (list == nullptr) {
        return nullptr;
    }
    list->setVisible(true);
    panel->addChild(list, source->getLocalZOrder());
    return list;
}

void ListRefill::restore(engine::ui::ListView* list) const {
    if (keepScroll_ && list != nullptr) {
        // The new items are laid out first, so the position applies to the list's full size.
        list->refreshView();
        list->setInnerContainerPosition(scroll_);
    }
}
