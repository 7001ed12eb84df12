#pragma once

#include <functional>
#include <string>
#include <vector>

#include <rapidjson/document.h>

class AppInfo;
class UserInfo;
class BuildingInfo;
class OrderFactoryInfo;
class PurchaseLedger;

namespace engine {
class FileOps;
}

// The registry of the four root models and the save file that holds them. Each pointer owns its
// object from init() until clear().
class Models {
  public:
    static constexpr const char* kSaveFile = "BazaariumSave.json";
    static constexpr const char* kBackupFile = "BazaariumSave.bak";
    static constexpr const char* kDefaultStateFile = "configures/config_default.json";
    // After this many unchanged calls in a row, the next save() writes anyway.
    static constexpr int kUnchangedSaveLimit = 9;

    // Builds the four models from the save file, its backup, or the default state, and applies
    // the time spent away. A file that is there but cannot be read (damaged, empty, a directory,
    // no permission) is moved aside under a dated name and loadNotice() says so. Returns 0.
    static int init();
    // What the player should be told about the last init(): empty when the save read well.
    static const std::string& loadNotice();
    // Builds the four models from one document holding the four members (a missing member
    // counts as an empty object). The building is restored after the account, so it sees the
    // account's time away. Returns 0.
    static int initWithDocument(const rapidjson::Value& document);
    // Writes the save file when a model is dirty, or on every 11th unchanged call. Returns 0
    // when the file is written or nothing had to be; 1 when saving failed (logged; the models
    // stay dirty, so the next call tries again) or is refused.
    static int save();
    // Writes at once, changed or not (going to the background, quitting). Same results.
    static int saveNow();
    // Called after every save that reached the disk with the trade ids of the purchases that
    // save made durable (often none).
    static void setSavedListener(std::function<void(const std::vector<std::string>&)> listener);
    // Turns saving off for this run with a reason (the tables the state was loaded against are
    // broken, so saving it would lose the player's data); an empty reason turns it back on.
    static void refuseSaves(const std::string& reason);
    static const std::string& saveRefusal();
    // Why the last save did not reach the disk, for the player ("the disk is full"); empty after
    // a save that went through.
    static std::string lastSaveProblem();
    static int lastSaveError();
    // The file-system calls the save file is read and written with (null: the system's).
    static void setFileOps(engine::FileOps* ops);
    // Reads and deciphers one save file of the writable directory. On success `document` is a
    // new document the caller owns; on any failure it stays null.
    static void parseLocalSave(rapidjson::Document*& document, const char* name);
    // The same, giving the bytes read and 0, ENOENT for no file, another errno when it cannot
    // be read, or EILSEQ when its bytes are no save.
    static int readSaveFile(rapidjson::Document*& document, const char* name, std::string& bytes);
    // Whether a save object holds what every save has: the account ("user") with integer
    // "coin" and "diamond", and the "building" object. A save without them is damaged.
    static bool hasCoreMembers(const rapidjson::Value& document);
    // Deciphers and parses a save file's bytes into a JSON object that has the core members.
    static bool parseSaveBytes(const std::string& bytes, rapidjson::Document& document);
    // Parses a deciphered save text into a JSON object, the way every save is read.
    static bool parseSaveText(const std::string& text, rapidjson::Document& document);
    // Writes another save's bytes (a copy from the cloud) as the save file, the current one
    // becoming the backup. Refuses bytes that do not read as a save. Returns 0 when written.
    static int writeSaveBytes(const std::string& bytes);
    // Destroys the purchases, order, building, user and app, in that order. Returns 0.
    static int clear();

    // The compact save text of the current four models ("app", "user", "building", "order").
    static std::string buildSaveText();
    // Save-file ciphering with the save key setting. decipherSave returns false for a file that
    // is empty, not a multiple of 8 bytes long, or badly padded.
    static std::string encipherSave(const std::string& text);
    static bool decipherSave(const std::string& bytes, std::string& text);
    static bool decipherSave(const std::string& bytes, std::string& text, const std::string& key);
    static std::string encipherSave(const std::string& text, const std::string& key);

    // Unchanged calls since the last write.
    static int skipCount();
    static void resetSkipCount();

    static AppInfo* app;
    static UserInfo* user;
    static BuildingInfo* building;
    static OrderFactoryInfo* order;
    // The credited purchases the store still keeps (the save's optional "purchases" member).
    static PurchaseLedger* purchases;
};
