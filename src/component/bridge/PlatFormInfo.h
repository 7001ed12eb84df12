#pragma once

#include <map>
#include <mutex>
#include <string>

#include "component/core/LifeCycle.h"

// Facts about the device that the Java host pushes in at start ("other_id" and others). The host
// may push from any of its threads, so the map is guarded.
class PlatFormInfo : public QN::LifeCycle {
  public:
    static PlatFormInfo* getInstance();

    // Empty for an unknown key.
    std::string getInfo(const std::string& key);
    // Inserts or overwrites.
    void setInfo(const std::string& key, const std::string& value);

  private:
    PlatFormInfo() = default;
    std::mutex mutex_;
    std::map<std::string, std::string> info_;
};
