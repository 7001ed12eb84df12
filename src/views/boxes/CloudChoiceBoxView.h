#pragma once

#include <string>

#include "views/ConfirmBoxView.h"

// A question with two named answers ("Cloud" / "This device": the cloud save's chooser when
// both copies changed), each running its action and closing the box. A top box.
class CloudChoiceBoxView : public ConfirmBoxView {
  public:
    BZ_BOX_CREATE_FUNC(CloudChoiceBoxView)

    // `first` on the right (the green button), `second` on the left.
    void showChoice(const std::string& text, const std::string& first, const std::string& second,
                    Action const& onFirst, Action const& onSecond);

  protected:
    CloudChoiceBoxView() = default;
};
