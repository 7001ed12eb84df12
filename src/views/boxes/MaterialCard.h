#pragma once

namespace engine {
class Node;
}

// The material card of the bag upgrade and warehouse boxes: the picture, the player's count
// against the need, and for a shortage the diamond price of the rest with a button that buys it.
namespace materialcard {

// Diamonds for `lack` units of a material: ⌈lack × its diamond value⌉ (0 for an unknown one).
int price(unsigned materialId, int lack);

// Fills `card` ("img", "lbCount", "lbNeed", "btnGet" with "lbDiamond") for `need` units of the
// material; the picture is drawn at `pictureScale`. A short card shows "markShort" and
// "btnGet", which asks the user controller to buy the shortage.
void fill(engine::Node* card, unsigned materialId, int need, float pictureScale);

// The row of cards "item1", "item2", ... of a layout: how many, its middle and the step between
// two cards, as the layout places them.
struct Row {
    unsigned slots = 0;
    float middle = 0;
    float step = 0;
};
Row rowOf(engine::Node* parent);

// Shows the first `count` cards of the row, centred side by side, and hides the rest.
void arrange(engine::Node* parent, const Row& row, unsigned count);

}  // namespace materialcard
