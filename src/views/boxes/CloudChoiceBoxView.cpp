/*
 * Reuses the confirm box for a choice between two named answers: showBox receives the text and
 * both actions, then the two buttons are retitled. A button that is not found keeps its title.
 */
#include "views/boxes/CloudChoiceBoxView.h"

#include "engine/ui/Button.h"
#include "views/common/Widgets.h"

void CloudChoiceBoxView::showChoice(const std::string& text, const std::string& first,
                                    const std::string& second, Action const& onFirst,
                                    Action const& onSecond) {
    showBox(text, onFirst, onSecond);
    if (auto* button = widgets::findAs<engine::ui::Button>(getPanel(), "btnOk")) {
        button->setTitleText(first);
    }
    if (auto* button = widgets::findAs<engine::ui::Button>(getPanel(), "btnCancel")) {
        button->setTitleText(second);
    }
}
