#include "views/boxes/CloudChoiceBoxView.h"

#include "engine/ui/Button.h"

void CloudChoiceBoxView::showChoice(const std::string& text, const std::string& first,
                                    const std::string& second, Action const& onFirst,
                                    Action const& onSecond) {
    showBox(text, onFirst, onSecond);
    if (auto* button = dynamic_cast<engine::ui::Button*>(getPanel()->findChildByName("btnOk"))) {
        button->setTitleText(first);
    }
    if (auto* button =
            dynamic_cast<engine::ui::Button*>(getPanel()->findChildByName("btnCancel"))) {
        button->setTitleText(second);
    }
}
