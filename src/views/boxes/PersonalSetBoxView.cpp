/*
 * Builds the settings panel and lays out its rows according to what applies at run time. init()
 * loads the layout and writes the fixed texts; showBox() then hides the parts not in use, gathers
 * the label and control pairs to show, spaces them evenly, stretches the background when they are
 * too many, and only then binds the controls. The cloud rows are not in the layout: they are
 * cloned from existing widgets just before the spacing, so they take part in it like the others.
 * Changes go straight to the system and cloud controllers, and the box keeps no copy of the
 * settings.
 */
#include "views/boxes/PersonalSetBoxView.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <vector>

#include "core/Texts.h"

#include "component/bridge/BridgeEvents.h"
#include "component/bridge/NativeInvoker.h"
#include "component/market/MarketChannelConfMgr.h"
#include "configures/Configures.h"
#include "controllers/BaseController.h"
#include "controllers/CloudController.h"
#include "controllers/Controllers.h"
#include "controllers/SystemController.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/text/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "models/AppInfo.h"
#include "models/Models.h"
#include "views/ResourceManager.h"
#include "views/ViewEffects.h"
#include "views/boxes/AboutBoxView.h"
#include "views/boxes/CloudBoxView.h"
#include "views/common/OpenBox.h"
#include "views/common/Widgets.h"

using widgets::child;
using widgets::childAt;
using widgets::setText;
using widgets::show;

namespace {

constexpr AudioEffects kEffectClick = AudioEffects::Click;
// Row i, counted from 0, is placed at 580 - 70 * i in the panel, so the first row is at 580 and
// the eighth at 90.
constexpr float kFirstRowY = 580;
constexpr float kRowStep = 70;

// A switch that shows `on` and, when clicked, hands the state it is about to take to `change`.
void bindSwitch(engine::Node* node, bool on, void (SystemController::*change)(bool)) {
    // A null node or one of another type fails the cast, and the switch is then left unbound
    // without an error. The controller is looked up at the click, not here, so the box can be
    // shown without one.
    auto* box = dynamic_cast<engine::ui::CheckBox*>(node);
    if (box == nullptr) {
        return;
    }
    box->setSelected(on);
    box->addClickEventListener([box, change](engine::Ref*) {
        // Read before the box flips: the new value is the one it is about to show.
        if (Controllers::system != nullptr) {
            (Controllers::system->*change)(!box->isSelected());
        }
    });
}

// A button showing `title` that runs `click`.
void bindButton(engine::Node* node, const std::string& title, std::function<void()> click) {
    // As in bindSwitch, a null node or one that is no button is skipped, so callers can pass a
    // lookup or a clone without checking it first.
    auto* button = dynamic_cast<engine::ui::Button*>(node);
    if (button == nullptr) {
        return;
    }
    button->setTitleText(title);
    button->addClickEventListener([click = std::move(click)](engine::Ref*) { click(); });
}

// The next of `list` after `current`, the first after the last (or when it is not there).
template <class List, class Value>
auto nextOf(const List& list, const Value& current) {
    // With the list a, b, c, the value b gives c, while c and an unknown value both give a. The
    // list must not be empty, because the fallback reads its first element. The result is returned
    // by value.
    auto it = std::find(list.begin(), list.end(), current);
    return it == list.end() || std::next(it) == list.end() ? *list.begin() : *std::next(it);
}

// The rows a panel of the layout's height holds; more grow the panel downwards.
constexpr std::size_t kRowsInPanel = 6;

// The cloud state's text area, at most, and the gap it keeps before the Link button.
constexpr float kCloudStateWidth = 250;
constexpr float kCloudStateHeight = 44;
constexpr float kCloudStateGap = 8;

// Copies the widget `from` under a new name, which is how later lookups tell the copy from its
// original. The copy is made visible explicitly, since the original may be hidden: showBox() hides
// Button_1 before it is cloned here. Returns null when the original is not there.
engine::ui::Widget* cloneOf(engine::Node* panel, const char* from, const char* name) {
    auto* original = widgets::widget(panel, from);
    if (original == nullptr) {
        return nullptr;
    }
    engine::ui::Widget* copy = original->clone();
    copy->setName(name);
    copy->setVisible(true);
    panel->addChild(copy);
    return copy;
}

}  // namespace

// Adds two rows: a label with a switch, and the state text with the Link button. Their height is
// left to showBox(), which places them with the other rows. Without a cloud controller nothing is
// added, and showBox() recognises that by the absence of "cbCloud".
void PersonalSetBoxView::addCloudRows() {
    CloudController* cloud = Controllers::cloud;
    if (cloud == nullptr) {
        return;
    }
    if (auto* label = dynamic_cast<engine::ui::Text*>(cloneOf(panel_, "lb1", "lbCloud"))) {
        label->setString(texts::tr("Cloud save"));
    }
    // cbMusic is cloned before showBox() binds it, so this class has not yet given the original a
    // listener. As in bindSwitch, the click hands on the opposite of the state still shown.
    if (auto* box = dynamic_cast<engine::ui::CheckBox*>(cloneOf(panel_, "cbMusic", "cbCloud"))) {
        box->setSelected(cloud->isOn());
        box->addClickEventListener([box](engine::Ref*) {
            if (Controllers::cloud != nullptr) {
                Controllers::cloud->setOn(!box->isSelected());
            }
        });
    }
    engine::ui::Widget* link = cloneOf(panel_, "Button_1", "btnCloud");
    bindButton(link, texts::tr("Link..."), [] { widgets::openNormalBox<CloudBoxView>(); });
    if (auto* state = dynamic_cast<engine::ui::Text*>(cloneOf(panel_, "lb1", "lbCloudState"))) {
        state->setFontSize(16);
        // Its lines end short of the Link button beside it (a long state, Chinese or a larger
        // text size, would otherwise run under the button).
        float width = kCloudStateWidth;
        // For example, with the button's left edge at 400 and the text starting at 180, 400 - 8 -
        // 180 leaves 212, which is used instead of 250. The measure stays right after the rows are
        // spaced, because showBox() changes only their height.
        if (link != nullptr) {
            width = std::min(width, link->getBoundingBox().getMinX() - kCloudStateGap -
                                        state->getBoundingBox().getMinX());
        }
        state->setTextAreaSize({width, kCloudStateHeight});
        state->setString(cloud->statusText());
        // The state follows the cloud while the box is open (an upload, going offline).
        state->schedule(
            [state](float) {
                // Runs once a second. The controller is looked up anew at each tick, and without
                // one the last text stays.
                if (Controllers::cloud != nullptr) {
                    state->setString(Controllers::cloud->statusText());
                }
            },
            1.0f, "cloud_state");
    }
}

bool PersonalSetBoxView::init() {
    if (!BaseNormalBoxView::init()) {
        return false;
    }
    panel_ = engine::LayoutLoader::createNode("setPanel.csb");
    // Only the two switches are required for the box to open, and cbMusic is also the pattern for
    // the cloud switch. When one is missing, init() fails before the panel is added.
    if (child(panel_, "cbMusic") == nullptr || child(panel_, "cbEffect") == nullptr) {
        engine::log("PersonalSetBoxView: setPanel.csb lacks its switches");
        return false;
    }
    addChild(panel_);
    setText(childAt(panel_, "bg_/title"), Configures::getInfo(InfoKeys::SettingsTitle));
    setText(child(panel_, "lb1"), Configures::getInfo(InfoKeys::MusicLabel));
    setText(child(panel_, "lb2"), Configures::getInfo(InfoKeys::EffectsLabel));
    setText(child(panel_, "lb3"), Configures::getInfo(InfoKeys::MoreGamesLabel));
    setText(child(panel_, "lb5"), Configures::getInfo(InfoKeys::AboutTitle));
    setText(child(panel_, "lbLanguage"), Configures::getInfo(InfoKeys::LanguageLabel));
    setText(child(panel_, "lbTextSize"), Configures::getInfo(InfoKeys::TextSizeLabel));
    return true;
}

// Call it once for a box, after init() has succeeded. A second call would clone the cloud rows
// again and, with more than six rows, stretch the background a second time.
void PersonalSetBoxView::showBox() {
    // Button_1 is hidden as a row of its own but stays in the panel, because addCloudRows() clones
    // it for the Link button.
    for (const char* name : {"lbUserid", "gift_name", "lbQQ", "Button_1"}) {
        show(child(panel_, name), false);
    }
    show(childAt(panel_, "bg_/lb4"), false);
    show(childAt(panel_, "bg_/line2"), false);
    for (const char* name : {"gift_name", "lb3", "lb5"}) {
        if (auto* text = widgets::widget(panel_, name)) {
            text->setTouchEnabled(false);
        }
    }

    // The channel name decides whether the more-games and about rows exist. The same test further
    // down adds them to the row list, so both places must agree, or a widget would be shown
    // without being given its place.
    if (QN::MarketChannelConfMgr::getInstance()->getMarketChannelName() == "dianxin") {
        show(child(panel_, "Button_2"), true);
        show(child(panel_, "Button_3"), true);
        if (auto* more = widgets::widget(panel_, "Button_2")) {
            more->addClickEventListener([](engine::Ref*) {
                NativeInvoker::getInstance()->invokeNativeAsync(QN::bridge_events::kMoreGames,
                                                                nullptr, nullptr);
            });
        }
        if (auto* about = widgets::widget(panel_, "Button_3")) {
            about->addClickEventListener(
                [](engine::Ref*) { widgets::openNormalBox<AboutBoxView>(); });
        }
    } else {
        // Both the labels and their buttons are hidden, since they are left out of the row list
        // and would otherwise stay where the layout put them.
        for (const char* name : {"Button_2", "Button_3", "lb3", "lb5"}) {
            show(child(panel_, name), false);
        }
        show(childAt(panel_, "bg_/line3"), false);
        show(childAt(panel_, "bg_/line4"), false);
    }

    // The rows shown, from the top, one every kRowStep points; the lines part them.
    std::vector<std::pair<const char*, const char*>> rows = {{"lb1", "cbMusic"},
                                                             {"lb2", "cbEffect"},
                                                             {"lbLanguage", "btnLanguage"},
                                                             {"lbTextSize", "btnTextSize"}};
    if (QN::MarketChannelConfMgr::getInstance()->getMarketChannelName() == "dianxin") {
        rows.push_back({"lb3", "Button_2"});
        rows.push_back({"lb5", "Button_3"});
    }
    // Must come before the rows are counted and spaced: the clones join the list by name, and the
    // count decides whether the background grows.
    addCloudRows();
    if (child(panel_, "cbCloud") != nullptr) {
        rows.push_back({"lbCloud", "cbCloud"});
        rows.push_back({"lbCloudState", "btnCloud"});
    }
    engine::Node* panelBg = child(panel_, "bg_");
    // Four rows are always listed, and the channel and the cloud add two each, so the background
    // grows only when both apply. Eight rows make it 2 * 70 = 140 taller. Its centre goes down by
    // 70, which keeps the top in place and lowers the bottom by 140, so the children, placed from
    // the bottom, go up by 140.
    if (rows.size() > kRowsInPanel && panelBg != nullptr) {
        // Taller by the extra rows, its top where it was: what it holds moves up with the top.
        const float extra = kRowStep * static_cast<float>(rows.size() - kRowsInPanel);
        const engine::Size size = panelBg->getContentSize();
        panelBg->setContentSize({size.width, size.height + extra});
        panelBg->setPositionY(panelBg->getPositionY() - extra / 2);
        for (engine::Node* part : panelBg->getChildren()) {
            part->setPositionY(part->getPositionY() + extra);
        }
    }
    // Only the height is set; each widget keeps its horizontal place. The third row, i = 2, comes
    // to 580 - 140 = 440.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const float y = kFirstRowY - kRowStep * static_cast<float>(i);
        for (const char* name : {rows[i].first, rows[i].second}) {
            if (engine::Node* node = child(panel_, name)) {
                node->setPositionY(y);
            }
        }
    }
    engine::Node* bg = child(panel_, "bg_");
    for (std::size_t k = 1; k <= 4; ++k) {
        engine::Node* line = childAt(panel_, "bg_/line" + std::to_string(k));
        if (line != nullptr && bg != nullptr) {
            show(line, k < rows.size());
            line->setPositionY(kFirstRowY - kRowStep * (static_cast<float>(k) - 0.5f) -
                               (bg->getPositionY() - bg->getContentSize().height / 2));
        }
    }
    // Each click moves on to the next language in the list, and the last one leads back to the
    // first. The current language is read at the click.
    bindButton(child(panel_, "btnLanguage"), texts::languageName(texts::language()), [] {
        if (Controllers::system != nullptr) {
            Controllers::system->setLanguage(nextOf(texts::languages(), texts::language()));
        }
    });
    // The scale is turned into a whole percentage, 1.25 into 125. It is rounded because nextOf()
    // looks for an exact match: a product just below a whole number would otherwise be cut to the
    // wrong size, and the search would fall back to the first one.
    const int size =
        static_cast<int>(std::lround(engine::FontLibrary::getInstance()->textScale() * 100.0f));
    bindButton(child(panel_, "btnTextSize"),
               formatInfo(31, Configures::getInfo(InfoKeys::PercentValue).c_str(), size), [size] {
                   if (Controllers::system != nullptr) {
                       Controllers::system->setTextSize(nextOf(ResourceManager::kTextSizes, size));
                   }
               });

    AppInfo* app = Models::app;
    // Without an AppInfo both switches show as off.
    bindSwitch(child(panel_, "cbMusic"), app != nullptr && app->bgAudio,
               &SystemController::setIsBackgroundAudio);
    bindSwitch(child(panel_, "cbEffect"), app != nullptr && app->effectAudio,
               &SystemController::setIsPlayEffectAudio);
    if (auto* close = widgets::widget(panel_, "btnClose")) {
        close->addClickEventListener([this](engine::Ref*) {
            // A click that arrives when the box is already out of the scene is ignored, so neither
            // the sound nor the removal happens twice. The removal comes last, as it may free the
            // box.
            if (getParent() == nullptr) {
                return;
            }
            playViewEffect(kEffectClick);
            removeFromParent();
        });
    }
    scaleOut();
}

void PersonalSetBoxView::onOpenAnimationFinished() {
    addButtonClose();
}
