/*
 * Finds nodes in a loaded layout and changes them without the caller checking for null or type.
 * The widget look-ups wrap the node look-ups in a dynamic_cast, so a missing node and one of
 * another type both come out as null.
 */
#include "views/common/Widgets.h"

#include <cstdint>

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextBMFont.h"
#include "engine/ui/Widget.h"

namespace widgets {

engine::Node* child(engine::Node* parent, const std::string& name) {
    return parent != nullptr ? parent->getChildByName(name) : nullptr;
}

engine::Node* childAt(engine::Node* parent, const std::string& path) {
    std::size_t start = 0;
    engine::Node* node = parent;
    while (node != nullptr) {
        const std::size_t slash = path.find('/', start);
        // For "pic/img" the first round takes "pic" and moves start to 4. The second finds no
        // slash, so the count is huge and substr() stops at the end of the string, giving "img".
        node = node->getChildByName(path.substr(start, slash - start));
        if (slash == std::string::npos) {
            break;
        }
        start = slash + 1;
    }
    return node;
}

engine::Node* find(engine::Node* root, const std::string& name) {
    if (root == nullptr) {
        return nullptr;
    }
    // The root's own name is tested first, so a match there wins over one further down.
    if (root->getName() == name) {
        return root;
    }
    return root->findChildByName(name);
}

engine::ui::Widget* widget(engine::Node* parent, const std::string& name) {
    return dynamic_cast<engine::ui::Widget*>(child(parent, name));
}

engine::ui::Widget* widgetAt(engine::Node* parent, const std::string& path) {
    return dynamic_cast<engine::ui::Widget*>(childAt(parent, path));
}

engine::ui::Widget* findWidget(engine::Node* root, const std::string& name) {
    return dynamic_cast<engine::ui::Widget*>(find(root, name));
}

void show(engine::Node* node, bool visible) {
    if (node != nullptr) {
        node->setVisible(visible);
    }
}

void setText(engine::Node* node, const std::string& text) {
    // A cast of null gives null, so a missing node falls through both branches.
    if (auto* bm = dynamic_cast<engine::ui::TextBMFont*>(node)) {
        bm->setString(text);
    } else if (auto* label = dynamic_cast<engine::ui::Text*>(node)) {
        label->setString(text);
    }
}

void setPicture(engine::Node* node, const std::string& file) {
    if (auto* image = dynamic_cast<engine::ui::ImageView*>(node)) {
        image->loadTexture(file);
    } else if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) {
        sprite->setTexture(file);
    }
}

// The number itself is stored in the pointer's bits; nothing is allocated, so the result must
// never be dereferenced or freed.
void* asUserData(unsigned value) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(value));
}

// Answers 0 for a sender that is not a node, so a stored 0 cannot be told apart from that case.
unsigned userDataOf(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    return node != nullptr
               ? static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(node->getUserData()))
               : 0;
}

}  // namespace widgets
