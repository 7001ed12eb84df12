#pragma once

#include <functional>

#include "views/BaseBoxView.h"

// A box whose own screen is not drawn yet: a plain panel with the box's name, an OK button when
// the box has an action to offer, and the close button. It logs once per class that it is
// unfinished. The box still keeps what its showBox() was given.
void openPlaceholderPanel(BaseBoxView* box, const char* className, std::function<void()> action);

template <class Base>
class PlaceholderBox : public Base {
  protected:
    PlaceholderBox() = default;

    void open(const char* className) { openPlaceholderPanel(this, className, {}); }
    void openWithAction(const char* className, std::function<void()> action) {
        openPlaceholderPanel(this, className, std::move(action));
    }
    // Calls the kept callback, then closes the box; the box outlives the callback even when the
    // callback opens the next box.
    void runClosePopup(std::function<void(void*)> const& kept) { this->closeAfter(-1, kept); }
};
