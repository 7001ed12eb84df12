#pragma once

#include <string>

#include "engine/base/Ref.h"

namespace QN {

class IDGenerator : public engine::Ref {
  public:
    // The MD5 digest (32 lower-case hexadecimal digits) of the platform's "other_id"; empty when
    // the platform reports none.
    static std::string getDeviceUUID();
};

}  // namespace QN
