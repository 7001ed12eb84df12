#pragma once

#include <string>

#include "engine/scene/Node.h"

namespace engine {
namespace ui {
class Widget;
}  // namespace ui
}  // namespace engine

// The widget look-ups every screen uses on a loaded layout. Each accepts null anywhere and
// answers null (or does nothing), so a screen can chain them over a layout that lacks a widget.
namespace widgets {

// The direct child of that name, or null.
engine::Node* child(engine::Node* parent, const std::string& name);
// The node at a path of names below `parent` ("pic/img"), or null.
engine::Node* childAt(engine::Node* parent, const std::string& path);
// The first node of that name at or below `root` (depth first), or null.
engine::Node* find(engine::Node* root, const std::string& name);
// The same three, as a widget (null when the node is not one).
engine::ui::Widget* widget(engine::Node* parent, const std::string& name);
engine::ui::Widget* widgetAt(engine::Node* parent, const std::string& path);
engine::ui::Widget* findWidget(engine::Node* root, const std::string& name);
// The direct child / the first node at or below `root` of that name as a T (a Text, a button,
// a progress timer), or null when there is none or it is another kind of node.
template <class T>
T* childAs(engine::Node* parent, const std::string& name) {
    return dynamic_cast<T*>(child(parent, name));
}
template <class T>
T* findAs(engine::Node* root, const std::string& name) {
    return dynamic_cast<T*>(find(root, name));
}

void show(engine::Node* node, bool visible);
// Sets the text of a Text or bitmap-font label; other nodes are left alone.
void setText(engine::Node* node, const std::string& text);
// Shows a picture file on an image view or a sprite; other nodes are left alone.
void setPicture(engine::Node* node, const std::string& file);

// A small number kept in a node's user data (a slot, a key) and read back from a sender.
void* asUserData(unsigned value);
unsigned userDataOf(engine::Ref* sender);

}  // namespace widgets
