/*
 * Builds the about page completely in init(), from the configured texts, the app's version and a
 * credits file, so showBox() has only the opening animation to start. The close button is the one
 * widget whose absence makes init() fail.
 */
#include "views/boxes/AboutBoxView.h"

#include <cctype>
#include <sstream>
#include <string>

#include "configures/Configures.h"
#include "controllers/BaseController.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/ui/Widget.h"
#include "models/AppInfo.h"
#include "models/Models.h"
#include "views/common/Widgets.h"

using widgets::child;
using widgets::setText;

namespace {

constexpr int kTextLimit = 255;

// The resource tree's credits as lines for a narrow box: a heading keeps its line, and the
// indented lines of one entry join into a paragraph that the box wraps.
std::string creditsText() {
    const std::string file = engine::FileUtils::getInstance()->getStringFromFile("credits.txt");
    std::istringstream lines(file);
    std::string out;
    bool inEntry = false;
    for (std::string line; std::getline(lines, line);) {
        const std::size_t start = line.find_first_not_of(' ');
        // Blank lines are dropped without touching inEntry, so they do not end an entry.
        if (start == std::string::npos) {
            continue;
        }
        const std::string words = line.substr(start);
        const bool indented = start > 0;
        // A line joins the one before only if both are indented and it does not begin with a
        // capital. "Art", "  Trees and", "  bushes", "  Houses" become "Art", "Trees and bushes",
        // "Houses". The cast is needed because isupper() is undefined for negative char values.
        const bool continues =
            indented && inEntry && !std::isupper(static_cast<unsigned char>(words[0]));
        if (!out.empty()) {
            // A heading after the first line stands apart from the entries above it.
            out += continues ? " " : (indented ? "\n" : "\n\n");
        }
        out += words;
        inEntry = indented;
    }
    return out;
}

}  // namespace

bool AboutBoxView::init() {
    if (!BaseNormalBoxView::init()) {
        return false;
    }
    panel_ = engine::LayoutLoader::createNode("about.csb");
    auto* close = widgets::widget(panel_, "btnClose");
    if (close == nullptr) {
        engine::log("AboutBoxView: about.csb lacks its close button");
        return false;
    }
    addChild(panel_);
    setText(widgets::childAt(panel_, "bg_/title"), Configures::getInfo(InfoKeys::AboutTitle));
    setText(child(panel_, "lbGame"), Configures::getInfo(InfoKeys::GameTitle));
    // Without an app model the label is still filled, with an empty version.
    const std::string version = Models::app != nullptr ? Models::app->version : "";
    setText(child(panel_, "lbVersion"),
            formatInfo(kTextLimit, Configures::getInfo(InfoKeys::VersionLabel).c_str(),
                       version.c_str()));
    setText(child(panel_, "lbText"), Configures::getInfo(InfoKeys::AboutText));
    setText(child(panel_, "lbCredits"), creditsText());
    close->addClickEventListener([this](engine::Ref*) {
        // A click that arrives after the box has left its parent does nothing.
        if (getParent() != nullptr) {
            removeFromParent();
        }
    });
    return true;
}

void AboutBoxView::showBox() {
    scaleOut();
}
