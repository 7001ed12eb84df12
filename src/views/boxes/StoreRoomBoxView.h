#pragma once

#include "views/BaseBoxView.h"

class CollectionRoomInfo;

// The collection room ("showroomLayer.csb"): one card per collection set in key order with its
// name, its collectibles (the ones still missing as dark silhouettes) and the bonus a full set
// adds to coin orders; a set not yet complete shows its icon in grey and its bonus dimmed. A
// box of the top layer that opens at once, without an animation, and closes on its own button.
class StoreRoomBoxView : public BaseTopBoxView {
  public:
    BZ_BOX_CREATE_FUNC(StoreRoomBoxView)
    bool init() override;

    void showBox(CollectionRoomInfo* room);

    engine::Node* getPanel() const { return panel_; }

  protected:
    StoreRoomBoxView() = default;

  private:
    CollectionRoomInfo* room_ = nullptr;
    engine::Node* panel_ = nullptr;
};
