#pragma once

#include <string>

#include <rapidjson/document.h>

class AppInfo;
class UserInfo;
class BuildingInfo;
class OrderFactoryInfo;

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
    // the time spent away. Returns 0.
    static int init();
    // Builds the four models from one document holding the four members (a missing member
    // counts as an empty object). The building is restored after the account, so it sees the
    // account's time away. Returns 0.
    static int initWithDocument(const rapidjson::Value& document);
    // Writes the save file when a model is dirty, or on every 11th unchanged call. Returns 0.
    static int save();
    // Reads and deciphers one save file of the writable directory. On success `document` is a
    // new document the caller owns; on any failure it stays null.
    static void parseLocalSave(rapidjson::Document*& document, const char* name);
    // Destroys order, building, user and app, in that order. Returns 0.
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
};
