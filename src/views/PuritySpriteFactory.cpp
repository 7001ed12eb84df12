/*
 * Produces greyed versions of nodes. generate() greys the node it is given, while the create()
 * overloads make a copy first, pass that to generate() and leave the source as it was. A null
 * source gives null throughout.
 */
#include "views/PuritySpriteFactory.h"

#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"

engine::Node* PuritySpriteFactory::generate(engine::Node* node) {
    if (node != nullptr) {
        node->setGreyed(true);
    }
    return node;
}

engine::Sprite* PuritySpriteFactory::create(engine::Sprite* sprite) {
    if (sprite == nullptr) {
        return nullptr;
    }
    // Built from the texture and its rectangle alone, so the source's position, scale and children
    // are not carried over.
    auto* copy = engine::Sprite::createWithTexture(sprite->getTexture(), sprite->getTextureRect());
    generate(copy);
    return copy;
}

engine::ui::Button* PuritySpriteFactory::create(engine::ui::Button* button) {
    if (button == nullptr) {
        return nullptr;
    }
    auto* copy = dynamic_cast<engine::ui::Button*>(button->clone());
    // A clone that is not a Button makes the cast null; generate() accepts that, and the caller
    // gets null.
    generate(copy);
    return copy;
}

engine::ui::Text* PuritySpriteFactory::create(engine::ui::Text* text) {
    if (text == nullptr) {
        return nullptr;
    }
    auto* copy = dynamic_cast<engine::ui::Text*>(text->clone());
    generate(copy);
    return copy;
}

// The clone keeps the source's nine-slice insets; only its drawing turns grey.
engine::ui::ImageView* PuritySpriteFactory::create(engine::ui::ImageView* image) {
    if (image == nullptr) {
        return nullptr;
    }
    auto* copy = dynamic_cast<engine::ui::ImageView*>(image->clone());
    generate(copy);
    return copy;
}
