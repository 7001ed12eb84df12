#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Geometry.h"

namespace engine {

// One pose of a bone, in its parent bone's space (armature space for a root bone), y up.
struct BonePose {
    Vec2 position;
    float rotation = 0;  // degrees, clockwise
    float scaleX = 1;
    float scaleY = 1;
    float opacity = 255;
    int display = 0;  // -1 shows none
};

// An image a bone can show: a frame of the atlas or a picture resource, placed with `pivot`
// (a fraction of the image size, y up) on the bone's origin.
struct DisplayData {
    std::string image;
    Vec2 pivot{0.5f, 0.5f};
};

struct BoneData {
    std::string name;
    int parent = -1;  // index of an earlier bone, -1 for a root
    int z = 0;
    BonePose rest;
    std::vector<DisplayData> displays;
};

// The key frames of one property of one bone, in frame order. A key frame marked `step` holds
// its value until the next key frame; otherwise values run linearly to the next one.
template <typename T>
struct Track {
    struct Key {
        float frame = 0;
        T value{};
        bool step = false;
    };
    std::vector<Key> keys;
    bool empty() const { return keys.empty(); }
};

struct BoneTimeline {
    Track<Vec2> position;
    Track<float> rotation;
    Track<Vec2> scale;
    Track<float> opacity;
    Track<int> display;  // always steps
};

struct MovementData {
    std::string name;
    float duration = 0;  // key frames
    bool loop = true;
    // Indexed by bone; a bone without key frames keeps its rest pose.
    std::vector<BoneTimeline> bones;

    // The pose of `bone` at `frame`. Before a property's first key frame the property runs from
    // its rest value at frame 0; after the last it holds the last value.
    BonePose sample(std::size_t bone, float frame, const BonePose& rest) const;
};

// A parsed animation file. Shared (read-only) by every armature made from it.
struct ArmatureData {
    std::string name;
    std::string file;   // the resource name it was read from
    std::string atlas;  // resource name of the atlas picture, empty when none
    std::map<std::string, Rect> frames;
    float fps = 24;
    std::vector<BoneData> bones;  // parents before their children
    std::vector<int> drawOrder;   // bone indices by z, then file order
    std::vector<MovementData> movements;

    int boneIndex(const std::string& bone) const;
    int movementIndex(const std::string& movement) const;

    // Parses the text of an animation file. `file` is its resource name: its folder locates the
    // atlas and its stem is the default armature name. Null with `error` set on malformed input.
    static std::shared_ptr<ArmatureData> parse(const std::string& text, const std::string& file,
                                               std::string* error);
};

// Parsed animation files, each read once and kept by armature name. Screens name an animation by
// its editor trio ("dir/NAME.png", "dir/NAME.plist", "dir/NAME.xml"); all three resolve to
// "dir/NAME.anim.json".
class ArmatureCache {
  public:
    static ArmatureCache* getInstance();

    // The resource name of the animation file behind any name of the trio (or the file itself).
    static std::string resolveFileName(const std::string& name);

    // Loads the file behind `file` once and returns the armature name it defines; empty when the
    // file is missing or malformed (one log line per file, however often it is asked for).
    std::string addFile(const std::string& file);
    // The trio as the screens pass it; the three names normally resolve to one file.
    std::string addFiles(const std::string& image, const std::string& plist,
                         const std::string& xml);

    // Null when no loaded file defines `armature`.
    std::shared_ptr<const ArmatureData> find(const std::string& armature) const;
    // True when `armature` is the default name of a file that failed to load.
    bool isKnownBroken(const std::string& armature) const;

    // Forgets every file (tests between cases).
    void clear();

  private:
    ArmatureCache() = default;
    std::map<std::string, std::shared_ptr<const ArmatureData>> byName_;
    std::map<std::string, std::string> fileToName_;  // empty name: the file failed
    std::map<std::string, bool> brokenNames_;
};

}  // namespace engine
