/*
 * Turns what the controllers ask for into boxes, tips and scenes, and brings the player's answer
 * back through wrapped callbacks. When a box cannot be opened, confirm() and choose() return
 * false, while the other box calls drop the request. The only state is firstScene_, set by
 * showFirstScene(), used by showLoginButtons() and dropped by releaseFirstScene(). Language and
 * text size go to ResourceManager first and are stored only when it accepts them.
 */
#include "views/BoxScreen.h"

#include "engine/base/Log.h"
#include "engine/base/UserDefault.h"
#include "engine/scene/Stage.h"
#include "models/CollectionRoomInfo.h"
#include "models/FactoryInfo.h"
#include "models/HallInfo.h"
#include "models/RoughInfo.h"
#include "views/BaseSceneView.h"
#include "views/BuildingSceneView.h"
#include "views/ConfirmBoxView.h"
#include "views/InitializeSceneView.h"
#include "views/LoadingView.h"
#include "views/ResourceManager.h"
#include "views/TipsView.h"
#include "views/boxes/CloudChoiceBoxView.h"
#include "views/boxes/FactoryBoxView.h"
#include "views/boxes/FloorSelectBoxView.h"
#include "views/boxes/GoodsConfromBoxView.h"
#include "views/boxes/HallBoxView.h"
#include "views/boxes/LackDiamondBoxView.h"
#include "views/boxes/PersonalSetBoxView.h"
#include "views/boxes/RecruitShowListBoxView.h"
#include "views/boxes/ResidentBoxView.h"
#include "views/boxes/ResidentShowListBoxView.h"
#include "views/boxes/SelectWorkBoxView.h"
#include "views/boxes/StoreRoomBoxView.h"
#include "views/boxes/UnLockBoxView.h"
#include "views/boxes/UnLockBuildingBoxView.h"
#include "views/boxes/UnLockFloorBoxView.h"
#include "views/common/OpenBox.h"

namespace {

void noOp(void*) {}

// Adapts an Action to the void* callback the boxes take; the argument is ignored. The Action is
// copied, so it outlives the caller's. The result is callable even for an empty Action, so a box
// cannot tell that none was given: test for emptiness before wrapping, as confirm() does.
std::function<void(void*)> wrap(const Screen::Action& action) {
    return [action](void*) {
        if (action) {
            action();
        }
    };
}

}  // namespace

BoxScreen::~BoxScreen() {
    releaseFirstScene();
}

// BaseSceneView::init() calls this for every scene it builds. The check keeps the screen already
// in place, and with it the first scene it may be holding.
void BoxScreen::install() {
    if (!Screen::installed()) {
        Screen::install(std::make_unique<BoxScreen>());
    }
}

void BoxScreen::tip(const std::string& text) {
    if (BaseSceneView* scene = BaseSceneView::running()) {
        scene->getTips()->show(text);
    } else {
        Screen::tip(text);
    }
}

// A request made while no game scene runs is not remembered, so a scene that comes later does not
// show it.
void BoxScreen::busy(bool shown) {
    if (BaseSceneView* scene = BaseSceneView::running()) {
        if (shown) {
            scene->getLoading()->show();
        } else {
            scene->getLoading()->hide();
        }
    }
}

// Expects a quote for which coverable() holds. With lackCoins 300 and diamonds 3, the coin box
// gets 300 and 3. The amounts are cast to unsigned, so they must not be negative. If no box opens,
// `consent` is never run.
void BoxScreen::offerLack(const rules::Quote& lack, Action consent) {
    auto* box = widgets::openTopBox<GoodsConfromBoxView>();
    if (box == nullptr) {
        engine::log("Lack offer without a scene");
        return;
    }
    const auto price = static_cast<unsigned>(lack.diamonds);
    switch (lack.payment.currency) {
        case rules::Currency::Coin:
            box->showCoinBox(static_cast<unsigned>(lack.lackCoins), price, wrap(consent));
            break;
        case rules::Currency::Stuff:
            box->showStuffBox(lack.lack, price, wrap(consent));
            break;
        // Goods come here, and so would diamonds or letters, whose quotes carry no `lack` map to
        // show.
        default:
            box->showGoodsBox(lack.lack, price, wrap(consent));
            break;
    }
}

void BoxScreen::offerDiamondShop() {
    if (auto* box = widgets::openTopBox<LackDiamondBoxView>()) {
        box->showBox(noOp);
    }
}

// False means no box opened and neither action will run, so the caller has to go on by itself.
// `cancel` counts only together with `ok`: without `ok` the box shows the text alone and `cancel`
// is dropped.
bool BoxScreen::confirm(const std::string& text, Action ok, Action cancel) {
    auto* box = widgets::openTopBox<ConfirmBoxView>();
    if (box == nullptr) {
        return false;
    }
    if (!ok) {
        box->showBox(text);
    } else if (cancel) {
        box->showBox(text, wrap(ok), wrap(cancel));
    } else {
        box->showBox(text, wrap(ok));
    }
    return true;
}

bool BoxScreen::choose(const std::string& text, const std::string& first, const std::string& second,
                       Action onFirst, Action onSecond) {
    auto* box = widgets::openTopBox<CloudChoiceBoxView>();
    if (box == nullptr) {
        return false;
    }
    box->showChoice(text, first, second, wrap(onFirst), wrap(onSecond));
    return true;
}

void BoxScreen::openFloor(BaseFloorInfo* floor) {
    // A null floor is switched on as 0, which relies on no case label being 0. The casts below are
    // unchecked, so getType() must agree with the object's real class.
    switch (floor != nullptr ? floor->getType() : 0u) {
        case FloorTypeHall:
            widgets::openNormalBox<HallBoxView>(static_cast<HallInfo*>(floor));
            break;
        case FloorTypeFactory:
            openFactory(static_cast<FactoryInfo*>(floor));
            break;
        case FloorTypeCollectionRoom:
            if (auto* box = widgets::openTopBox<StoreRoomBoxView>()) {
                box->showBox(static_cast<CollectionRoomInfo*>(floor));
            }
            break;
        case FloorTypeRough:
            widgets::openNormalBox<FloorSelectBoxView>(static_cast<RoughInfo*>(floor));
            break;
        default:
            break;
    }
}

void BoxScreen::openFactory(FactoryInfo* factory) {
    widgets::openNormalBox<FactoryBoxView>(factory);
}

// `next` is handed to the box alone; when the box does not open, it is not run.
void BoxScreen::showUnlockedFloor(FloorConfigure* record, Action next) {
    if (auto* box = widgets::openTopBox<UnLockBuildingBoxView>()) {
        box->showBox(record, wrap(next));
    }
}

void BoxScreen::showUnlockedMaterials() {
    if (auto* box = widgets::openTopBox<UnLockBoxView>()) {
        box->showBox(noOp);
    }
}

void BoxScreen::offerExpansion(BuildingExpandConfigure* expansion) {
    if (auto* box = widgets::openTopBox<UnLockFloorBoxView>()) {
        box->showBox(expansion);
    }
}

void BoxScreen::showResident(ResidentInfo* resident) {
    widgets::openNormalBox<ResidentBoxView>(resident);
}

void BoxScreen::showRecruitKinds(BedInfo* bed) {
    widgets::openNormalBox<RecruitShowListBoxView>(bed);
}

void BoxScreen::showCandidates(BedInfo* bed) {
    widgets::openNormalBox<ResidentShowListBoxView>(bed);
}

void BoxScreen::showWorkers(const std::vector<ResidentInfo*>& idle, FactoryInfo* factory,
                            unsigned line) {
    widgets::openNormalBox<SelectWorkBoxView>(idle, factory, line);
}

bool BoxScreen::showFirstScene(Action entered) {
    InitializeSceneView* scene = InitializeSceneView::create();
    if (scene == nullptr) {
        return false;
    }
    // This reference keeps the scene alive after another has replaced it on the stage, until
    // releaseFirstScene(). The callback is set before the stage gets the scene, so it is there
    // when the scene is entered.
    firstScene_.reset(scene);
    scene->setOnEnteredCallback(std::move(entered));
    auto* stage = engine::Stage::getInstance();
    // replaceScene() needs a scene to replace; at start-up there may be none, and then the stage
    // is started with this one.
    if (stage->getRunningScene() != nullptr) {
        stage->replaceScene(scene);
    } else {
        stage->runWithScene(scene);
    }
    return true;
}

void BoxScreen::showLoginButtons() {
    if (firstScene_ != nullptr) {
        firstScene_->initLoginBtn();
    }
}

void BoxScreen::releaseFirstScene() {
    firstScene_.reset();
}

// The new scene is built first, so a failure returns false with the current scene still on the
// stage.
bool BoxScreen::showBuildingScene(const std::string& notice, bool withGuide) {
    BuildingSceneView* scene = BuildingSceneView::create();
    if (scene == nullptr) {
        return false;
    }
    // The scene takes the stage at the next frame; what it shows first is put on it now.
    engine::Stage::getInstance()->replaceScene(scene);
    // The notice goes to the new scene's own banner. tip() would look up the running scene, which
    // is still the old one here.
    if (!notice.empty()) {
        scene->getTips()->show(notice);
    }
    if (withGuide) {
        scene->showGuide();
    }
    return true;
}

void BoxScreen::removeGuide() {
    if (BuildingSceneView* scene = BuildingSceneView::running()) {
        scene->removeGuide();
    }
}

// Does nothing unless the building scene is running. A failed build leaves the old scene on the
// stage.
void BoxScreen::rebuildBuildingScene(bool withGuide) {
    if (BuildingSceneView::running() == nullptr) {
        return;  // the start has not reached the building screen: it is built in the new words
    }
    BuildingSceneView* scene = BuildingSceneView::create();
    if (scene == nullptr) {
        engine::log("Settings: the building scene cannot be built again");
        return;
    }
    // The settings box has to wait until the new scene is entered, since a box opened now would
    // belong to the scene about to be replaced.
    scene->setOnEnteredCallback([] { widgets::openNormalBox<PersonalSetBoxView>(); });
    engine::Stage::getInstance()->replaceScene(scene);
    if (withGuide) {
        scene->showGuide();
    }
}

// A code that ResourceManager turns down returns false before the write, so the stored setting
// stays as it was.
bool BoxScreen::useLanguage(const std::string& code) {
    if (!ResourceManager::getInstance()->useLanguage(code)) {
        return false;
    }
    engine::UserDefault::getInstance()->setStringForKey(ResourceManager::kLanguageSetting, code);
    return true;
}

// Keeps the same order as useLanguage(): apply first, store after, so a refused size never reaches
// the settings.
bool BoxScreen::useTextSize(int percent) {
    if (!ResourceManager::getInstance()->useTextSize(percent)) {
        return false;
    }
    engine::UserDefault::getInstance()->setIntegerForKey(ResourceManager::kTextSizeSetting,
                                                         percent);
    return true;
}
