// Bitmap font files parsed from arbitrary text, as the label reads them.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/renderer/Texture.h"
#include "engine/text/Label.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quiet();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (engine::BitmapFont* font = engine::BitmapFont::fromText(text, "fonts/fuzz.font.json")) {
        font->glyph(U'A');
        font->release();
    }
    engine::TextureCache::getInstance()->removeAllTextures();
    fuzzsupport::drainPool();
    return 0;
}
