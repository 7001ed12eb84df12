/*
 * Hashes the platform's id text with MD5 on each call and keeps no copy of the result.
 */
#include "component/core/IDGenerator.h"

#include "component/bridge/PlatFormInfo.h"
#include "component/utils/MD5.h"

namespace QN {

std::string IDGenerator::getDeviceUUID() {
    std::string otherId = PlatFormInfo::getInstance()->getInfo("other_id");
    // Hashing an empty text would give every device without an id the same digest.
    if (otherId.empty()) {
        return {};
    }
    return MD5(otherId).toString();
}

}  // namespace QN
