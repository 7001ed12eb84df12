// Pictures as the texture loader reads them: any bytes under a picture's name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/renderer/Texture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quiet();
    const std::string path = fuzzsupport::writeScratch("picture.png", data, size);
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    if (engine::Texture* texture = cache->findImage(path)) {
        texture->getGreyCopy();
    }
    cache->removeAllTextures();
    fuzzsupport::drainPool();
    return 0;
}
