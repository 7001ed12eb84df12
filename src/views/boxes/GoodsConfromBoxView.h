#pragma once

#include <functional>
#include <map>

#include "views/boxes/PlaceholderBox.h"

// Offers diamonds for what is lacking; OK pays and runs the confirmation. A box of the top layer;
// until its own screen is drawn it opens as a plain panel naming it, with a close button.
class GoodsConfromBoxView : public PlaceholderBox<BaseTopBoxView> {
  public:
    BZ_BOX_CREATE_FUNC(GoodsConfromBoxView)

    void showCoinBox(unsigned lack, unsigned price, std::function<void(void*)> const& confirm);
    void showGoodsBox(std::map<unsigned, int> const& lack, unsigned price,
                      std::function<void(void*)> const& confirm);
    void showStuffBox(std::map<unsigned, int> const& lack, unsigned price,
                      std::function<void(void*)> const& confirm);
    unsigned getPrice() const;
    unsigned getCoinLack() const;
    std::map<unsigned, int> const& getLack() const;
    // The player's OK: runs the confirmation and closes the box.
    void confirm();

  protected:
    GoodsConfromBoxView() = default;

  private:
    unsigned coinLack_ = 0;
    unsigned price_ = 0;
    std::map<unsigned, int> lack_;
    std::function<void(void*)> confirm_;
};
