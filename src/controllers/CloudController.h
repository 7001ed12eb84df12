#pragma once

#include <functional>
#include <memory>
#include <string>

#include "component/cloud/CloudClient.h"

// The cloud save, off until the player switches it on. Uploads the save file's bytes after a
// save (at most once a minute, at once on the way to the background and out), tries again with
// a growing pause while the service cannot be reached, and never waits for an answer: play goes
// on. At start and on foreground a newer cloud version is loaded when this device changed
// nothing since it last saw the cloud, and otherwise the player chooses; the copy not chosen
// stays in the cloud as the version before and on the device as a set-aside file.
//
// Everything it keeps lives in the device settings (UserDefault), never in the save: the
// switch, the device's credentials, the version it last saw and the checksum of the bytes that
// version holds.
class CloudController {
  public:
    static constexpr long long kUploadInterval = 60;  // seconds between two uploads
    static constexpr long long kFirstRetry = 5;       // seconds; doubles up to kLongestRetry
    static constexpr long long kLongestRetry = 300;

    enum class Phase { Off, Idle, Busy, Offline, Choosing };

    // What the chooser shows and what either choice needs.
    struct Choice {
        QN::CloudSave cloud;
        std::string localBytes;
        QN::CloudSummary local;
    };

    // The hooks into the running game (the system controller installs the real ones; tests
    // their own). `load` replaces the running game by the given save bytes and says whether it
    // could; `choose` opens the chooser; `tip` tells the player something.
    struct Hooks {
        std::function<bool(const std::string& bytes)> load;
        std::function<void(const Choice& choice)> choose;
        std::function<void(const std::string& text)> tip;
    };

    CloudController();
    ~CloudController();

    void setHooks(Hooks hooks) { hooks_ = std::move(hooks); }

    bool isOn() const;
    // The settings' switch. Off keeps the credentials, so switching on again continues.
    void setOn(bool on);
    bool isLinked() const { return credentials().valid(); }
    Phase phase() const;
    // One line for the settings: off, the last upload, offline, ...
    std::string statusText() const;

    // The auto-save's tick: uploads when the save changed and the minute has passed.
    void tick();
    // Uploads now whatever the minute says (background, quit).
    void uploadNow();
    // Asks the service whether it holds a newer version (start, foreground).
    void check();

    // A link code for another device; `done(ok, code or reason)`.
    void requestLinkCode(std::function<void(bool, const std::string&)> done);
    // Joins the account of the code another device shows: the cloud's tower is loaded and this
    // device's own game set aside. `done(ok, reason)`.
    void enterLinkCode(const std::string& code, std::function<void(bool, const std::string&)> done);
    // Every other device of the account loses its access.
    void unlinkOthers(std::function<void(bool, const std::string&)> done);

    // The chooser's answers.
    void chooseCloud(const Choice& choice);
    void chooseDevice(const Choice& choice);

    // The summary of the running game (floors, coins, diamonds, now).
    static QN::CloudSummary currentSummary();
    // The chooser's question: "Cloud: level 23, 2 hours ago / This device: level 21, now".
    static std::string choiceText(const Choice& choice, long long now);
    // "level 23, 2 hours ago"
    static std::string describe(const QN::CloudSummary& summary, long long now);
    // The save file's bytes as the disk holds them; empty when there is none.
    static std::string localSaveBytes();
    // Writes `bytes` beside the save as "BazaariumSave.set-aside-<what>-YYYYMMDD-HHMMSS";
    // the file's name, or "" when it could not be written.
    static std::string setAside(const std::string& bytes, const std::string& what);

  private:
    QN::CloudClient& client();
    QN::CloudCredentials credentials() const;
    void storeCredentials(const QN::CloudCredentials& who);
    void forgetCredentials();
    void upload(bool forced);
    void sendUpload(const std::string& bytes, const std::string& sha);
    void loadCloud(const QN::CloudSave& save, const std::string& tip);
    void seen(int version, const std::string& sha);
    // A failed exchange: offline with a growing pause, or the end of this device's access.
    void failed(const QN::CloudResult& result, const char* what);
    void tip(const std::string& text) const;

    Hooks hooks_;
    std::unique_ptr<QN::CloudClient> client_;
    std::shared_ptr<bool> alive_;
    bool busy_ = false;
    bool choosing_ = false;
    bool offline_ = false;
    int failures_ = 0;
    long long retryAt_ = 0;
    std::string pendingSha_;  // the bytes of the upload that may have gone through
    std::string pendingId_;   // and its id, sent again with the same bytes
};
