/*
 * Replaces a buffer's contents with a copy of the given bytes; null or zero size empties it.
 */
#include "engine/base/Data.h"

namespace engine {

void Data::copy(const void* bytes, std::size_t size) {
    if (bytes == nullptr || size == 0) {
        bytes_.clear();
        return;
    }
    const auto* begin = static_cast<const std::uint8_t*>(bytes);
    bytes_.assign(begin, begin + size);
}

}  // namespace engine
