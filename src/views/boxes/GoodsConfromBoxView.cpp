#include "views/boxes/GoodsConfromBoxView.h"

void GoodsConfromBoxView::showCoinBox(unsigned lack, unsigned price,
                                      std::function<void(void*)> const& confirm) {
    coinLack_ = lack;
    price_ = price;
    confirm_ = confirm;
    openWithAction("GoodsConfromBoxView", [this] { this->confirm(); });
}

void GoodsConfromBoxView::showGoodsBox(std::map<unsigned, int> const& lack, unsigned price,
                                       std::function<void(void*)> const& confirm) {
    lack_ = lack;
    price_ = price;
    confirm_ = confirm;
    openWithAction("GoodsConfromBoxView", [this] { this->confirm(); });
}

void GoodsConfromBoxView::showStuffBox(std::map<unsigned, int> const& lack, unsigned price,
                                       std::function<void(void*)> const& confirm) {
    lack_ = lack;
    price_ = price;
    confirm_ = confirm;
    openWithAction("GoodsConfromBoxView", [this] { this->confirm(); });
}

unsigned GoodsConfromBoxView::getPrice() const {
    return price_;
}

unsigned GoodsConfromBoxView::getCoinLack() const {
    return coinLack_;
}

std::map<unsigned, int> const& GoodsConfromBoxView::getLack() const {
    return lack_;
}

void GoodsConfromBoxView::confirm() {
    auto action = confirm_;
    retain();
    removeFromParent();
    if (action) {
        action(nullptr);
    }
    autorelease();
}
