#pragma once

#include <string>

#include "component/usercenter/UserCenter.h"
#include "configures/ConfigureKeys.h"
#include "controllers/BaseController.h"
#include "core/NotificationStatus.h"

// The start flow from the splash to the building scene, the background and foreground with the
// catch-up of the time away, auto-save, and the one place that plays sounds and switches music
// and effects.
class SystemController : public BaseController, public QN::UserCenterListener {
  public:
    static constexpr const char* kAdvertAppKey = "zorv2";
    static constexpr long kSplashMilliseconds = 2000;

    SystemController() = default;
    ~SystemController() override;

    // Starts the splash. Returns 0.
    int init() override;
    void onInited(bool success) override;
    void onLogin(const std::string&) override {}
    void onLoginCancel() override {}
    void onLogout() override {}
    void onLoginError(const std::string&) override {}
    void onLogoutError(const std::string&) override {}

    void onInitSceneEntered();
    // With visitor false and a user centre that supports it, the market's login first.
    void startGame(bool visitor);
    void onResourceInited();

    void onWillEnterBackground(SystemStatus const& status, void* sender, void* data);
    void onEnteredForeground(SystemStatus const& status, void* sender, void* data);
    // Applies the seconds spent away to the account, the floors and the order board.
    void updateModelsWithLeftTime();
    void startAutoSaveTimer();
    // One auto-save tick: saves when needed; while saving fails the player is told once why.
    void autoSave();
    // Saves at once (the game goes to the background or ends), once auto-save runs. False when
    // the save failed (nothing to save yet is no failure).
    bool saveNow();
    // The process is about to end.
    void onWillExit();
    // The player closes the desktop window: true when the game may end now. The game is saved
    // first; when that fails the player is asked whether to quit all the same (then the window
    // closes), and false is returned.
    bool mayQuit();
    // What the building scene says first: the game's data damaged, a save that failed the last
    // time the game was left, a save that could not be read (the most serious one).
    std::string startNotice();
    // The device setting that keeps the reason of a save that failed on the way out (to the
    // background or at the end), until a save goes through: the next start says so, even when
    // the game was ended while away.
    static constexpr const char* kAwaySaveFailedSetting = "away_save_failed";
    // The tutorial has ended.
    void guideFinish();
    // Replaces the running game by another save's bytes (a copy from the cloud): they become
    // the save file, and the models and the building scene are built again from it once the
    // old scene has left the stage. False when the bytes are no save or cannot be written.
    bool loadSaveBytes(const std::string& bytes);

    void playEffect(AudioEffects const& effect);
    void setIsPlayEffectAudio(bool on);
    void setIsBackgroundAudio(bool on);
    // Shows the game in another language of the text table, or its words at another size (one
    // of ResourceManager::kTextSizes), kept in the device settings: the building screen is
    // built again, with the settings box open again as the player left it. A language or size
    // the game does not have changes nothing.
    void setLanguage(const std::string& code);
    void setTextSize(int percent);
    // Tells the host the words of its own dialogs (quit question, sandbox store, test advert)
    // in the current language.
    void tellHostLanguage();

    unsigned getAutoSaveTimer() const { return autoSaveTimer; }
    // Whether the first scene is still kept.
    bool hasInitScene() const;
    // The result of the last Configures::init() (0 when the tables loaded cleanly).
    int getConfiguresResult() const { return configuresResult_; }

  private:
    void onSplashFinished();
    void startAudio();
    void releaseInitScene();
    void rebuildScreen();
    void startCloud();
    void reloadModels();
    // A save on the way out failed: remembered for the return and for the next start.
    void awaySaveFailed();

    unsigned autoSaveTimer = 0;
    bool sceneEntered_ = false;
    bool inited_ = false;
    bool loginButtons_ = false;
    int configuresResult_ = 0;
    bool saveNoticeShown_ = false;
    bool awaySaveFailed_ = false;  // the save on the way to the background failed
    bool quitAnyway_ = false;      // the player chose to quit without a save
    bool quitAsked_ = false;       // the question whether to quit without a save is open
};
