/*
 * Runs the linking of devices for the cloud save: typing a code on a keypad, asking for a code to
 * show elsewhere, and unlinking the other devices. showBox wires the buttons and starts a refresh
 * of the state line every second. The three requests share waiting_, which is set before the call
 * and cleared in its answer, so only one runs at a time and the keypad is ignored meanwhile. Each
 * answer clears the flag, writes a hint and refreshes the state, in that order.
 */
#include "views/boxes/CloudBoxView.h"

#include <memory>

#include "configures/ConfigureKeys.h"
#include "controllers/CloudController.h"
#include "controllers/Controllers.h"
#include "core/Texts.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "views/ViewEffects.h"
#include "views/common/Widgets.h"

namespace {

constexpr AudioEffects kEffectClick = AudioEffects::Click;

// "12345678" as "1234 5678"; the places not typed yet as "_".
std::string grouped(const std::string& digits) {
    std::string text;
    // Runs over the full code length whatever was typed, so "123" becomes "123_ ____" and the line
    // keeps its width.
    for (std::size_t i = 0; i < CloudBoxView::kCodeDigits; ++i) {
        if (i == 4) {
            text += ' ';
        }
        text += i < digits.size() ? digits[i] : '_';
    }
    return text;
}

}  // namespace

bool CloudBoxView::init() {
    if (!BaseNormalBoxView::init()) {
        return false;
    }
    panel_ = engine::LayoutLoader::createNode("cloudLink.csb");
    if (panel_ == nullptr || widgets::widget(panel_, "key_ok") == nullptr ||
        widgets::child(panel_, "lbCode") == nullptr) {
        engine::log("CloudBoxView: cloudLink.csb lacks its keypad");
        return false;
    }
    addChild(panel_);
    return true;
}

void CloudBoxView::setLine(const char* name, const std::string& text) {
    // A name that is absent or is not a text widget is skipped silently.
    if (auto* label = dynamic_cast<engine::ui::Text*>(widgets::child(panel_, name))) {
        label->setString(text);
    }
}

void CloudBoxView::showTyped() {
    setLine("lbCode", grouped(typed_));
}

void CloudBoxView::refreshState() {
    CloudController* cloud = Controllers::cloud;
    if (cloud == nullptr) {
        return;
    }
    setLine("lbState", cloud->statusText());
    if (auto* unlink = widgets::widget(panel_, "btnUnlink")) {
        // The result depends on waiting_, so answers must clear the flag before they call
        // refreshState. The button can lag behind the flag until the next refresh, which is why
        // its click handler tests waiting_ again.
        unlink->setEnabled(cloud->isLinked() && !waiting_);
    }
}

void CloudBoxView::showBox() {
    for (const char* key : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "del", "ok"}) {
        // Keys are found by suffix: "key_7" passes "7" to press. A missing key is skipped, though
        // init insists on "key_ok".
        if (auto* button = widgets::widget(panel_, (std::string("key_") + key).c_str())) {
            const std::string name = key;
            button->addClickEventListener([this, name](engine::Ref*) {
                playViewEffect(kEffectClick);
                press(name);
            });
        }
    }
    if (auto* show = widgets::widget(panel_, "btnShowCode")) {
        show->addClickEventListener([this](engine::Ref*) {
            playViewEffect(kEffectClick);
            if (waiting_ || Controllers::cloud == nullptr) {
                return;
            }
            // Set before the request is sent, so that an answer arriving during the call itself
            // would still be the last to write the flag.
            waiting_ = true;
            setLine("lbHint", texts::tr("Asking the cloud for a code..."));
            // The answer may come after the box closed: the answer's call keeps it.
            Controllers::cloud->requestLinkCode([this, kept = engine::RefPtr<CloudBoxView>(this)](
                                                    bool ok, const std::string& text) {
                waiting_ = false;
                if (ok) {
                    // The code takes over the line that otherwise shows the typed digits:
                    // "12345678" reads "1234 5678". typed_ is untouched, so the next digit or
                    // "del" brings the typed digits back.
                    setLine("lbCode", text.substr(0, 4) + " " + text.substr(4));
                    setLine("lbHint",
                            texts::tr("Enter this code on the other device within 10 minutes."));
                } else {
                    setLine("lbHint", texts::tr("No code:") + " " + text + ".");
                }
                refreshState();
            });
        });
    }
    if (auto* unlink = widgets::widget(panel_, "btnUnlink")) {
        unlink->addClickEventListener([this](engine::Ref*) {
            playViewEffect(kEffectClick);
            if (waiting_ || Controllers::cloud == nullptr) {
                return;
            }
            waiting_ = true;
            // The kept reference holds the box alive until the answer has run, so using this
            // inside it is valid even after the box was closed.
            Controllers::cloud->unlinkOthers([this, kept = engine::RefPtr<CloudBoxView>(this)](
                                                 bool ok, const std::string& text) {
                waiting_ = false;
                setLine("lbHint", ok ? texts::tr("Every other device is unlinked.")
                                     : texts::tr("Not unlinked:") + " " + text + ".");
                refreshState();
            });
        });
    }
    setLine("lbHint", texts::tr("Enter the code another device shows:"));
    showTyped();
    refreshState();
    schedule([this](float) { refreshState(); }, 1.0f, "cloud_state");
    scaleOut();
}

void CloudBoxView::press(const std::string& key) {
    if (waiting_) {
        return;
    }
    if (key == "del") {
        // pop_back on an empty string is undefined, hence the test; "del" with nothing typed just
        // redraws the blanks, which also replaces a code on show.
        if (!typed_.empty()) {
            typed_.pop_back();
        }
        showTyped();
        return;
    }
    if (key == "ok") {
        if (typed_.size() != kCodeDigits || Controllers::cloud == nullptr) {
            setLine("lbHint", texts::tr("The code has 8 digits."));
            return;
        }
        waiting_ = true;
        setLine("lbHint", texts::tr("Linking..."));
        Controllers::cloud->enterLinkCode(typed_, [this, kept = engine::RefPtr<CloudBoxView>(this)](
                                                      bool ok, const std::string& text) {
            waiting_ = false;
            // The digits are dropped on success and on failure alike, so another attempt starts
            // from an empty code.
            typed_.clear();
            showTyped();
            setLine("lbHint",
                    ok ? texts::tr("Linked.") : texts::tr("Not linked:") + " " + text + ".");
            refreshState();
        });
        return;
    }
    // Accepts single digit keys only, and a ninth digit is ignored instead of pushing out an
    // earlier one.
    if (key.size() == 1 && key[0] >= '0' && key[0] <= '9' && typed_.size() < kCodeDigits) {
        typed_ += key;
        showTyped();
    }
}

void CloudBoxView::onOpenAnimationFinished() {
    addButtonClose();
}
