#pragma once

#include <string>

namespace engine {
class Node;
namespace ui {
class ListView;
class Widget;
}  // namespace ui
}  // namespace engine

class ResidentInfo;

// The pieces the hall's boxes share: the "hallLayer.csb" layout with its card templates, and
// the resident card filled the same way wherever it shows.
namespace residentcard {

// The hall layout, or null (with a log line) when it lacks the widgets every hall box uses.
engine::Node* loadHallLayout(const char* owner);

// The goods picture of a product or favourite.
std::string goodsPicture(unsigned goodsId);

// Fills a clone of "btnPerson" for `resident`: name, level bar, favourite and current goods,
// the favourite heart (or its grey copy) and the figure at "img" with the given anchor.
void fill(engine::ui::Widget* card, ResidentInfo* resident, float figureAnchorY = 0.4f);

// Shows or hides a card's selection highlight.
void highlight(engine::ui::Widget* card, bool on);

}  // namespace residentcard
