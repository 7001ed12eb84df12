#pragma once

// What the controllers show. The controllers decide (through the rules of src/models/rules) and
// then ask the screen to open a box, show a tip or the busy wheel; the view layer installs the
// screen that does it (views/BoxScreen). Until one is installed, and in a game run without
// screens, every call shows nothing: a tip goes to the log, an offer or a question is declined.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "models/rules/Rules.h"

class BaseFloorInfo;
class BedInfo;
class BuildingExpandConfigure;
class FactoryInfo;
class FloorConfigure;
class ResidentInfo;

class Screen {
  public:
    using Action = std::function<void()>;

    virtual ~Screen() = default;

    // A short text over the running scene.
    virtual void tip(const std::string& text);
    // The busy wheel, shown while the store or an advert answers; one hide per show.
    virtual void busy(bool /*shown*/) {}
    // Offers a lack of coins, goods or stuff for its diamonds; `consent` when the player takes it.
    virtual void offerLack(const rules::Quote& /*lack*/, Action /*consent*/) {}
    // Leads to the diamond shop.
    virtual void offerDiamondShop() {}
    // A question with OK and Cancel (only OK without `cancel`; a notice without `ok`). False when
    // there is nowhere to ask: then neither action runs.
    virtual bool confirm(const std::string& /*text*/, Action /*ok*/, Action /*cancel*/ = {}) {
        return false;
    }
    // A choice between two named answers, each with its action (the cloud's chooser). False when
    // there is nowhere to ask: then neither action runs.
    virtual bool choose(const std::string& /*text*/, const std::string& /*first*/,
                        const std::string& /*second*/, Action /*onFirst*/, Action /*onSecond*/) {
        return false;
    }

    // The box of what a floor holds: the hall, the factory, the collection room, the floor list.
    virtual void openFloor(BaseFloorInfo* /*floor*/) {}
    // The factory box, whatever the floor's state.
    virtual void openFactory(FactoryInfo* /*factory*/) {}
    // The notice of a floor kind the new building level unlocks; `next` when it is closed.
    virtual void showUnlockedFloor(FloorConfigure* /*record*/, Action /*next*/) {}
    // The notice that the level unlocks new materials.
    virtual void showUnlockedMaterials() {}
    // The expansion box of the next expansion.
    virtual void offerExpansion(BuildingExpandConfigure* /*expansion*/) {}
    // A resident's card box.
    virtual void showResident(ResidentInfo* /*resident*/) {}
    // The recruit kinds for an empty bed.
    virtual void showRecruitKinds(BedInfo* /*bed*/) {}
    // The candidates of a bed whose recruiting finished.
    virtual void showCandidates(BedInfo* /*bed*/) {}
    // The idle residents who may take a factory line.
    virtual void showWorkers(const std::vector<ResidentInfo*>& /*idle*/, FactoryInfo* /*factory*/,
                             unsigned /*line*/) {}

    // The first scene after the splash; `entered` once it is on the stage. False when it cannot
    // be made.
    virtual bool showFirstScene(Action /*entered*/) { return false; }
    // The account and visitor buttons of the first scene.
    virtual void showLoginButtons() {}
    // Lets the first scene go (the building scene replaced it, or the game ends).
    virtual void releaseFirstScene() {}
    // Whether the first scene is still kept.
    virtual bool hasFirstScene() const { return false; }
    // Replaces the running scene with the building screen, with `notice` as its first tip (none
    // when empty) and the tutorial's guide over it when `withGuide`. False when it cannot be made.
    virtual bool showBuildingScene(const std::string& /*notice*/, bool /*withGuide*/) {
        return false;
    }
    // Takes the tutorial's guide off the building screen.
    virtual void removeGuide() {}
    // Builds the building screen again (its words changed), with the settings box open again as
    // the player left it and the guide over it when `withGuide`; nothing before the start has
    // reached the building screen.
    virtual void rebuildBuildingScene(bool /*withGuide*/) {}
    // Shows the game in another language of the text table, or its words at another size, and
    // keeps the choice in the device settings. False, with nothing changed, for a language or
    // size the game does not have.
    virtual bool useLanguage(const std::string& /*code*/) { return false; }
    virtual bool useTextSize(int /*percent*/) { return false; }

    // The installed screen (a silent one until the view layer installs its own).
    static Screen& current();
    // Installs `screen`; null puts the silent one back.
    static void install(std::unique_ptr<Screen> screen);
    static bool installed();
};
