// Skeletal animation files parsed from arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "engine/animation/ArmatureData.h"

// Parses the input as an armature and, when that gives one, looks up a bone and a movement by
// fixed names, so the lookups also run over tables built from damaged text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quiet();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto armature = engine::ArmatureData::parse(text, "anim/fuzz.anim.json", &error);
    if (armature != nullptr) {
        armature->boneIndex("body");
        armature->movementIndex("stand");
    }
    return 0;
}
