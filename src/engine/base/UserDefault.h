#pragma once

#include <map>
#include <string>

namespace engine {

// Small device settings (integers and strings) kept in "UserDefault.json" in the writable
// directory. Every change is written at once, atomically, so a crash never leaves the file
// unreadable; a damaged file is moved aside (kept under a dated name) and read as empty, and the
// temporary files of writes a crash cut short are removed when the file is read.
class UserDefault {
  public:
    static UserDefault* getInstance();

    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    void setIntegerForKey(const std::string& key, int value);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "") const;
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);
    void flush();

    // Forgets what is in memory and reads the file again (after the writable path changed).
    void reload();
    std::string getFilePath() const;

  private:
    UserDefault();
    struct Value {
        bool isInt = false;
        int integer = 0;
        std::string text;
    };
    std::map<std::string, Value> values_;
};

}  // namespace engine
