/*
 * Flies picture sprites from a node on screen to a fixed point of the bar when something is
 * collected. playCollectAnimate turns the node's centre into this layer's coordinates, then picks
 * the sprite, the target and the timing by type. Coins, diamonds and materials remove themselves
 * at the end of their flight. A goods sprite is kept in goods_ instead: its landing calls
 * finishCollectGoods, and the CollectFinished observer set up in init takes the sprite off the
 * layer and out of the map.
 */
#include "views/hud/CurrencyBarView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "controllers/BuildingController.h"
#include "controllers/Controllers.h"
#include "core/NotificationManager.h"
#include "core/Utils.h"
#include "engine/actions/Action.h"
#include "engine/scene/Sprite.h"
#include "models/FactoryInfo.h"
#include "views/building/ScreenCommon.h"

namespace {

// A straight path that speeds up: both control points stay at the start.
engine::BezierBy* straight(float seconds, engine::Vec2 by) {
    return engine::BezierBy::create(std::max(0.0f, seconds), {by, {0, 0}, {0, 0}});
}

engine::ScaleTo* shrink(float seconds, float to) {
    // Coins and diamonds derive the time from the signed height of the move, which is negative
    // when the target lies below the start. A move.y of -400 gives -400 / 200 + 0.01 = -1.99,
    // which becomes 0, so the scale is set at once.
    return engine::ScaleTo::create(std::max(0.0f, seconds), to);
}

}  // namespace

CurrencyBarView* CurrencyBarView::create() {
    auto* view = new CurrencyBarView();
    if (!view->init()) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    return view;
}

CurrencyBarView::~CurrencyBarView() {
    // The observer's lambda holds this view's pointer, so it must be gone before the view is.
    NotificationManager::getInstance()->removeObserver(this);
}

bool CurrencyBarView::init() {
    if (!Layer::init()) {
        return false;
    }
    NotificationManager::getInstance()->observe<FactoryStatus::CollectFinished>(
        [this](FactoryInfo* factory, unsigned goodsKey) {
            const unsigned number = factory != nullptr ? factory->getNumber() : 0;
            // The key must be built just as playCollectAnimate builds it: goods 12 of a factory
            // with number 7 give 12 + 1000 * 7 = 7012. A null factory counts as number 0.
            auto found = goods_.find(flightKey(goodsKey, number));
            if (found == goods_.end()) {
                return;
            }
            found->second->removeFromParent();
            // The erase comes last, because found is no longer valid after it.
            goods_.erase(found);
        },
        this, PriorityLevel3);
    return true;
}

engine::Sprite* CurrencyBarView::copyOf(engine::Node* node) const {
    auto* source = dynamic_cast<engine::Sprite*>(node);
    if (source == nullptr || source->getTexture() == nullptr) {
        return nullptr;
    }
    // The rectangle is copied along with the texture, so a sprite cut from a larger sheet yields
    // that piece alone.
    return engine::Sprite::createWithTexture(source->getTexture(), source->getTextureRect());
}

void CurrencyBarView::playCollectAnimate(engine::Node* node, CollectionAnimateType type,
                                         FactoryInfo* factory) {
    if (node == nullptr) {
        return;
    }
    // The node may sit in another branch of the scene, so its centre goes through world space into
    // this layer's space, where the sprites are placed.
    const engine::Vec2 start = convertToNodeSpace(node->convertToWorldSpace(
        {node->getContentSize().width / 2, node->getContentSize().height / 2}));
    const float height = screen::visibleHeight();
    switch (type) {
        case CollectionAnimateType::CollectCoins: {
            const engine::Vec2 target{80, 40};
            const engine::Vec2 move = target - start;
            for (int i = 0; i < kCoinCount; ++i) {
                // The offset counts twice, once in the start and once in the move, so the coins
                // land twice as far apart as they set out. With start (300, 500) and offset (10,
                // -5) a coin goes from (310, 495) by (-210, -465) to (100, 30), which is the
                // target plus (20, -10).
                const engine::Vec2 offset{static_cast<float>(Utils::getRandomNumber(1, 40)) - 20,
                                          static_cast<float>(Utils::getRandomNumber(1, 40)) - 20};
                auto* coin = engine::Sprite::create("items/icon_coin.png");
                coin->setAnchorPoint({0, 0});
                coin->setPosition(start + offset);
                coin->setScale(1.2f);
                coin->setOpacity(0);
                addChild(coin, 1);
                coin->runAction(
                    engine::Spawn::create(engine::Sequence::create(engine::FadeIn::create(0.2f),
                                                                   straight(0.5f, move + offset),
                                                                   engine::RemoveSelf::create()),
                                          shrink(move.y / 200 + 0.01f, 0.5f)));
            }
            break;
        }
        case CollectionAnimateType::CollectDiamond: {
            const engine::Vec2 move = engine::Vec2{400, 40} - start;
            auto* diamond = engine::Sprite::create("items/diamond.png");
            diamond->setPosition(start);
            diamond->setOpacity(0);
            addChild(diamond, 1);
            diamond->runAction(engine::Spawn::create(
                engine::Sequence::create(engine::FadeIn::create(0.01f), straight(0.5f, move),
                                         engine::RemoveSelf::create()),
                shrink(move.y / 200 + 0.01f, 0.5f)));
            break;
        }
        case CollectionAnimateType::CollectGoods: {
            engine::Sprite* copy = copyOf(node);
            // With no copy or no factory there is no flight, and so no finishCollectGoods call
            // from here.
            if (copy == nullptr || factory == nullptr) {
                return;
            }
            const auto goodsKey = static_cast<unsigned>(node->getTag());
            const unsigned key = flightKey(goodsKey, factory->getNumber());
            const engine::Vec2 move = engine::Vec2{400, height - 60} - start;
            copy->setPosition(start);
            copy->setScale(1.2f);
            copy->setOpacity(0);
            // The pointer field carries the goods number itself, not an address, so it must be
            // cast back and never followed.
            copy->setUserData(reinterpret_cast<void*>(static_cast<std::uintptr_t>(goodsKey)));
            addChild(copy, kGoodsZ);
            // There is one sprite per key: a second flight of the same goods from the same factory
            // takes the first sprite off the layer before its map entry is replaced.
            if (auto old = goods_.find(key); old != goods_.end()) {
                old->second->removeFromParent();
            }
            goods_[key].reset(copy);
            // Longer ways take longer. From (100, 200) with a height of 960 the move is (300,
            // 700): the flight takes 1000 / 450, about 2.2 seconds, and the scaling 700 / 300 +
            // 0.01, about 2.3. No RemoveSelf follows, since the sprite has to wait for the
            // observer.
            copy->runAction(engine::Spawn::create(
                engine::Sequence::create(
                    engine::FadeIn::create(0.01f),
                    straight(std::fabs(std::trunc(move.x + move.y)) / 450, move),
                    engine::CallFunc::create([factory, goodsKey]() {
                        if (Controllers::building != nullptr) {
                            Controllers::building->finishCollectGoods(factory, goodsKey);
                        }
                    })),
                shrink(std::fabs(std::trunc(move.y)) / 300 + 0.01f, 0.7f)));
            break;
        }
        case CollectionAnimateType::CollectStuff: {
            engine::Sprite* copy = copyOf(node);
            if (copy == nullptr) {
                return;
            }
            const engine::Vec2 move = engine::Vec2{400, height - 60} - start;
            copy->setPosition(start);
            copy->setScale(1.2f);
            copy->setOpacity(0);
            addChild(copy, kGoodsZ);
            // The timing is that of goods, but nothing is booked on landing, so the sprite needs
            // neither a factory nor a place in goods_ and removes itself.
            copy->runAction(engine::Spawn::create(
                engine::Sequence::create(
                    engine::FadeIn::create(0.01f),
                    straight(std::fabs(std::trunc(move.x + move.y)) / 450, move),
                    engine::RemoveSelf::create()),
                shrink(std::fabs(std::trunc(move.y)) / 300 + 0.01f, 0.7f)));
            break;
        }
    }
}
