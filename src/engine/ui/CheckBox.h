/*
 * Declares a widget that keeps a ticked flag, four textures and one listener. Clicks and
 * setSelected both write the same flag, but clicks alone reach the listener.
 */
#pragma once

#include <string>

#include "engine/ui/Widget.h"

namespace engine::ui {

// A box that a click ticks and unticks.
class CheckBox : public Widget {
  public:
    enum class EventType { Selected, Unselected };
    static CheckBox* create();
    static CheckBox* create(const std::string& background, const std::string& cross);
    ~CheckBox() override;

    void loadTextures(const std::string& background, const std::string& backgroundSelected,
                      const std::string& cross, const std::string& disabled);
    // Does not call the listener, so a listener may call this without setting itself off again.
    void setSelected(bool selected) {
        selected_ = selected;
        changed();
    }
    bool isSelected() const { return selected_; }
    // Holds one listener: a second call replaces the first, and an empty function turns reporting
    // off.
    void addEventListener(std::function<void(Ref*, EventType)> callback) {
        event_ = std::move(callback);
    }

    void draw(Renderer& renderer, const DrawState& state) override;
    void onTouchEnded(Touch* touch) override;

  protected:
    // Protected, so outside code has to go through create(), which also turns touch on.
    CheckBox() = default;
    Widget* createCloneInstance() const override { return CheckBox::create(); }
    void copySpecialProperties(const Widget* source) override;

    Texture* background_ = nullptr;
    Texture* backgroundSelected_ = nullptr;
    Texture* cross_ = nullptr;
    Texture* disabled_ = nullptr;
    bool selected_ = false;
    std::function<void(Ref*, EventType)> event_;
};

}  // namespace engine::ui
