#pragma once

#include <functional>
#include <map>
#include <string>

#include "configures/ConfigureKeys.h"
#include "views/BaseBoxView.h"

// What an action lacks (coins, goods or materials) and its price in diamonds ("lackConform.csb"):
// one card per lacking thing, then Cancel drops the action and OK hands it to the caller, which
// takes the diamonds or offers the diamond shop. A box of the top layer.
class GoodsConfromBoxView : public BaseTopBoxView {
  public:
    BZ_BOX_CREATE_FUNC(GoodsConfromBoxView)
    bool init() override;

    void showCoinBox(unsigned lack, unsigned price, std::function<void(void*)> const& confirm);
    void showGoodsBox(std::map<unsigned, int> const& lack, unsigned price,
                      std::function<void(void*)> const& confirm);
    void showStuffBox(std::map<unsigned, int> const& lack, unsigned price,
                      std::function<void(void*)> const& confirm);
    unsigned getPrice() const { return price_; }
    unsigned getCoinLack() const { return coinLack_; }
    std::map<unsigned, int> const& getLack() const { return lack_; }
    // The player's OK: closes the box, then runs the confirmation once.
    void confirm();
    // The player's Cancel: closes the box; the action is dropped.
    void cancel();

    engine::Node* getPanel() const { return panel_; }

  protected:
    GoodsConfromBoxView() = default;

  private:
    void sayWhatLacks(const std::map<unsigned, int>& lack, bool materials);
    void open(InfoKeys title, unsigned price, std::function<void(void*)> const& confirm);
    // One visible card per (picture, count text), spread over the panel's width.
    void addCards(const std::map<unsigned, int>& lack, const char* picture);
    void addCard(const std::string& picture, const std::string& count, float x, float scale);

    engine::Node* panel_ = nullptr;
    unsigned coinLack_ = 0;
    unsigned price_ = 0;
    std::map<unsigned, int> lack_;
    std::function<void(void*)> confirm_;
};
