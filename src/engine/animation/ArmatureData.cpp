/*
 * Turns the JSON text of an animation file into an ArmatureData, samples its movements into bone
 * poses, and keeps the parsed results by armature name. Parsing goes top down: ArmatureData::parse
 * checks the header, then reads frames, bones and movements in that order, because key frames are
 * matched to bones already read. One Reader is handed through the whole parse and holds the first
 * error, which ends it with a null result. ArmatureCache maps any name of a trio to one file,
 * parses that file once and remembers failures as well as successes. MovementData::sample works on
 * the finished data alone and changes nothing.
 */
#include "engine/animation/ArmatureData.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "engine/base/FileUtils.h"
#include "engine/base/Json.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

using Json = rapidjson::Value;

constexpr const char* kFormat = "bazaarium-animation";
// The highest version accepted; parse also accepts a file that gives no version at all.
constexpr int kVersion = 1;

// Parse failures travel as the first message; every reader returns false once it is set.
struct Reader {
    // Empty while nothing has failed.
    std::string error;
    // Returns false so that a reader can report and leave in one statement. The innermost reader
    // speaks first, so an outer caller may call fail again with a vague or empty text without
    // losing the exact message.
    bool fail(const std::string& where, const std::string& what) {
        if (error.empty()) {
            error = where + ": " + what;
        }
        return false;
    }
};

// The type test has to come first, because GetDouble may only be called on a number.
bool finite(const Json& v) {
    return v.IsNumber() && std::isfinite(v.GetDouble());
}

// A frame number as messages name it: in whole frames, or as it is when no int holds it (a
// finite number of the file can be past an int's range, and past a float's).
std::string frameName(float frame) {
    // Converting a float outside int's range is undefined, so the range is tested first. The upper
    // bound is exclusive because the largest int has no exact float; the next float up is
    // 2147483648. The cast drops fractions, so frame 12.5 is named "12".
    if (frame > -2147483648.0f && frame < 2147483648.0f) {
        return std::to_string(static_cast<int>(frame));
    }
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(frame));
    return text;
}

// A missing key counts as success and leaves `out` untouched, so the value the caller put there
// beforehand is the default. The other keyed readers below follow the same rule.
bool readNumber(const Json& obj, const char* key, float* out, Reader& r, const std::string& at) {
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd()) {
        return true;
    }
    if (!finite(it->value)) {
        return r.fail(at, std::string(key) + " must be a number");
    }
    *out = static_cast<float>(it->value.GetDouble());
    return true;
}

// Takes no Reader and sets no message, since its callers know which key is at fault. `out` is
// written only once both numbers have passed.
bool readPair(const Json& v, Vec2* out) {
    if (!v.IsArray() || v.Size() != 2 || !finite(v[0]) || !finite(v[1])) {
        return false;
    }
    *out = {static_cast<float>(v[0].GetDouble()), static_cast<float>(v[1].GetDouble())};
    return true;
}

bool readVec2(const Json& obj, const char* key, Vec2* out, Reader& r, const std::string& at) {
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd()) {
        return true;
    }
    if (!readPair(it->value, out)) {
        return r.fail(at, std::string(key) + " must be [x, y]");
    }
    return true;
}

// A scale is [sx, sy] or one number for both.
bool readScale(const Json& obj, Vec2* out, Reader& r, const std::string& at) {
    auto it = obj.FindMember("scale");
    if (it == obj.MemberEnd()) {
        return true;
    }
    // The single number is tried first; anything else must pass as a pair, so one message covers
    // both forms.
    if (finite(it->value)) {
        const auto s = static_cast<float>(it->value.GetDouble());
        *out = {s, s};
        return true;
    }
    if (!readPair(it->value, out)) {
        return r.fail(at, "scale must be a number or [sx, sy]");
    }
    return true;
}

bool readDisplayIndex(const Json& obj, int* out, Reader& r, const std::string& at) {
    auto it = obj.FindMember("display");
    if (it == obj.MemberEnd()) {
        return true;
    }
    // IsInt is also false for a number written with a fraction part, so 1.0 is refused here just
    // as 1.5 is.
    if (!it->value.IsInt() || it->value.GetInt() < -1) {
        return r.fail(at, "display must be a whole number from -1");
    }
    *out = it->value.GetInt();
    return true;
}

// An opacity out of range is pulled into 0..255 and is no error: 300 becomes 255. A missing key
// leaves the caller's default, which goes through the same clamp.
bool readOpacity(const Json& obj, float* out, Reader& r, const std::string& at) {
    if (!readNumber(obj, "opacity", out, r, at)) {
        return false;
    }
    *out = std::clamp(*out, 0.0f, 255.0f);
    return true;
}

bool readString(const Json& obj, const char* key, std::string* out, Reader& r,
                const std::string& at) {
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd()) {
        return true;
    }
    if (!it->value.IsString()) {
        return r.fail(at, std::string(key) + " must be a text");
    }
    *out = it->value.GetString();
    return true;
}

// Keeps the trailing slash so that a file name can be appended directly: "dir/hero.anim.json"
// gives "dir/", and a name without a folder gives an empty text.
std::string folderOf(const std::string& file) {
    const auto slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// Drops the folder and then one extension: "dir/hero.anim.json" gives "hero". The longer extension
// must be tried first, or ".json" would match and leave "hero.anim". The base has to be longer
// than the extension, so cutting never leaves an empty stem.
std::string stemOf(const std::string& file) {
    std::string base = file.substr(file.rfind('/') == std::string::npos ? 0 : file.rfind('/') + 1);
    for (const char* ext : {".anim.json", ".json"}) {
        const std::string e = ext;
        if (base.size() > e.size() && base.compare(base.size() - e.size(), e.size(), e) == 0) {
            return base.substr(0, base.size() - e.size());
        }
    }
    return base;
}

// Reads one bone and appends it to data.bones only when all of it is valid. Until then the list
// holds just the earlier bones, and both the duplicate check and the parent lookup rely on that.
bool readBone(const Json& v, std::size_t index, ArmatureData& data, Reader& r) {
    std::string at = "bone " + std::to_string(index);
    if (!v.IsObject()) {
        return r.fail(at, "must be an object");
    }
    BoneData bone;
    auto name = v.FindMember("name");
    if (name == v.MemberEnd() || !name->value.IsString() || name->value.GetStringLength() == 0) {
        return r.fail(at, "needs a name");
    }
    bone.name = name->value.GetString();
    // From here on messages carry the name too, as in: bone 2 "arm".
    at += " \"" + bone.name + "\"";
    if (data.boneIndex(bone.name) >= 0) {
        return r.fail(at, "name used twice");
    }
    std::string parent;
    if (!readString(v, "parent", &parent, r, at)) {
        return false;
    }
    if (!parent.empty()) {
        // Only bones already appended can be found, so a bone cannot be its own parent or name a
        // later one. This rules out cycles and keeps each parent at a lower index than its
        // children, so a single pass in index order meets parents first.
        bone.parent = data.boneIndex(parent);
        if (bone.parent < 0) {
            return r.fail(at, "parent \"" + parent + "\" is not an earlier bone");
        }
    }
    auto z = v.FindMember("z");
    if (z != v.MemberEnd()) {
        if (!z->value.IsInt()) {
            return r.fail(at, "z must be a whole number");
        }
        bone.z = z->value.GetInt();
    }
    // Preset to 1 so that a bone without a scale keeps its natural size. The pair is split into
    // scaleX and scaleY after the reads.
    Vec2 scale{1, 1};
    // The chain stops at the first reader that fails, and that reader has already set the message.
    // Keys that are absent keep the defaults of BonePose.
    if (!readVec2(v, "position", &bone.rest.position, r, at) ||
        !readNumber(v, "rotation", &bone.rest.rotation, r, at) || !readScale(v, &scale, r, at) ||
        !readOpacity(v, &bone.rest.opacity, r, at) ||
        !readDisplayIndex(v, &bone.rest.display, r, at)) {
        return false;
    }
    bone.rest.scaleX = scale.x;
    bone.rest.scaleY = scale.y;
    auto displays = v.FindMember("displays");
    if (displays != v.MemberEnd()) {
        if (!displays->value.IsArray()) {
            return r.fail(at, "displays must be a list");
        }
        // The order in the file becomes the display index that poses and key frames refer to.
        for (const Json& d : displays->value.GetArray()) {
            DisplayData display;
            if (!d.IsObject()) {
                return r.fail(at, "a display must be an object");
            }
            auto image = d.FindMember("image");
            if (image == d.MemberEnd() || !image->value.IsString() ||
                image->value.GetStringLength() == 0) {
                return r.fail(at, "a display needs an image");
            }
            display.image = image->value.GetString();
            if (!readVec2(d, "pivot", &display.pivot, r, at)) {
                return false;
            }
            bone.displays.push_back(std::move(display));
        }
    }
    data.bones.push_back(std::move(bone));
    return true;
}

// Appends without sorting; readKeyFrames sorts every track once its list is read.
template <typename T>
void addKey(Track<T>& track, float frame, const T& value, bool step) {
    track.keys.push_back({frame, value, step});
}

// Splits each key frame of the file into separate keys, one for every property it names, so each
// property has its own timing. A key frame with only a rotation leaves the position track alone,
// and the position goes on running between its own neighbours.
bool readKeyFrames(const Json& list, const std::string& at, float duration, BoneTimeline& line,
                   Reader& r) {
    if (!list.IsArray()) {
        return r.fail(at, "key frames must be a list");
    }
    for (const Json& k : list.GetArray()) {
        if (!k.IsObject()) {
            return r.fail(at, "a key frame must be an object");
        }
        auto frameIt = k.FindMember("frame");
        if (frameIt == k.MemberEnd() || !finite(frameIt->value)) {
            return r.fail(at, "a key frame needs a frame number");
        }
        const auto frame = static_cast<float>(frameIt->value.GetDouble());
        const std::string kat = at + " frame " + frameName(frame);
        // Both ends are allowed, so a movement of duration 0 can still have key frames at frame 0.
        if (frame < 0 || frame > duration) {
            return r.fail(kat, "lies outside 0.." + frameName(duration));
        }
        // Linear unless the file says otherwise. The ease belongs to the stretch that starts at
        // this key frame, not to the one that leads up to it.
        bool step = false;
        auto ease = k.FindMember("ease");
        if (ease != k.MemberEnd()) {
            if (!ease->value.IsString()) {
                return r.fail(kat, "ease must be a text");
            }
            const std::string e = ease->value.GetString();
            if (e != "step" && e != "linear") {
                return r.fail(kat, "unknown ease \"" + e + "\"");
            }
            step = e == "step";
        }
        // The presence test is needed because the readers accept a missing key. Without it, each
        // key frame would add a key with a default value to every track.
        if (k.HasMember("position")) {
            Vec2 p;
            if (!readVec2(k, "position", &p, r, kat)) {
                return false;
            }
            addKey(line.position, frame, p, step);
        }
        if (k.HasMember("rotation")) {
            float rot = 0;
            if (!readNumber(k, "rotation", &rot, r, kat)) {
                return false;
            }
            addKey(line.rotation, frame, rot, step);
        }
        if (k.HasMember("scale")) {
            Vec2 s;
            if (!readScale(k, &s, r, kat)) {
                return false;
            }
            addKey(line.scale, frame, s, step);
        }
        if (k.HasMember("opacity")) {
            float o = 255;
            if (!readOpacity(k, &o, r, kat)) {
                return false;
            }
            addKey(line.opacity, frame, o, step);
        }
        if (k.HasMember("display")) {
            int d = 0;
            if (!readDisplayIndex(k, &d, r, kat)) {
                return false;
            }
            // Display indices cannot be mixed, so the key is marked as a step whatever `ease`
            // says.
            addKey(line.display, frame, d, true);
        }
    }
    // Sampling does a binary search, so the tracks must be in frame order, while the file may list
    // key frames in any order. The sort is stable so that keys on the same frame keep file order:
    // with values 1 and then 2 at frame 10, the track runs up to 1 and shows 2 from frame 10 on.
    auto byFrame = [](const auto& a, const auto& b) { return a.frame < b.frame; };
    std::stable_sort(line.position.keys.begin(), line.position.keys.end(), byFrame);
    std::stable_sort(line.rotation.keys.begin(), line.rotation.keys.end(), byFrame);
    std::stable_sort(line.scale.keys.begin(), line.scale.keys.end(), byFrame);
    std::stable_sort(line.opacity.keys.begin(), line.opacity.keys.end(), byFrame);
    std::stable_sort(line.display.keys.begin(), line.display.keys.end(), byFrame);
    return true;
}

// Must run after all bones are read, since it sizes its timelines by the bone count and looks
// bones up by name. The movement is appended only when it is wholly valid, so the name check sees
// just the earlier ones.
bool readMovement(const Json& v, std::size_t index, ArmatureData& data, Reader& r) {
    std::string at = "movement " + std::to_string(index);
    if (!v.IsObject()) {
        return r.fail(at, "must be an object");
    }
    MovementData movement;
    auto name = v.FindMember("name");
    if (name == v.MemberEnd() || !name->value.IsString() || name->value.GetStringLength() == 0) {
        return r.fail(at, "needs a name");
    }
    movement.name = name->value.GetString();
    at += " \"" + movement.name + "\"";
    if (data.movementIndex(movement.name) >= 0) {
        return r.fail(at, "name used twice");
    }
    auto duration = v.FindMember("duration");
    if (duration == v.MemberEnd() || !finite(duration->value) || duration->value.GetDouble() < 0) {
        return r.fail(at, "needs a duration of 0 or more key frames");
    }
    movement.duration = static_cast<float>(duration->value.GetDouble());
    auto loop = v.FindMember("loop");
    if (loop != v.MemberEnd()) {
        if (!loop->value.IsBool()) {
            return r.fail(at, "loop must be true or false");
        }
        movement.loop = loop->value.GetBool();
    }
    // Gives every bone a timeline at its own index, including bones the movement never mentions.
    // Their tracks stay empty, and sampling an empty track returns the rest value.
    movement.bones.resize(data.bones.size());
    auto bones = v.FindMember("bones");
    if (bones != v.MemberEnd()) {
        if (!bones->value.IsObject()) {
            return r.fail(at, "bones must be an object");
        }
        for (auto it = bones->value.MemberBegin(); it != bones->value.MemberEnd(); ++it) {
            const std::string bone = it->name.GetString();
            const int b = data.boneIndex(bone);
            if (b < 0) {
                return r.fail(at, "unknown bone \"" + bone + "\"");
            }
            // The timeline is added to, not replaced. If the object names the same bone twice, the
            // keys of both lists end up in the same tracks and are sorted together.
            if (!readKeyFrames(it->value, at + " bone \"" + bone + "\"", movement.duration,
                               movement.bones[static_cast<std::size_t>(b)], r)) {
                return false;
            }
        }
    }
    data.movements.push_back(std::move(movement));
    return true;
}

// Fills the atlas regions by image name. The section is optional, and a name given twice keeps the
// later rectangle.
bool readFrames(const Json& doc, ArmatureData& data, Reader& r) {
    auto frames = doc.FindMember("frames");
    if (frames == doc.MemberEnd()) {
        return true;
    }
    if (!frames->value.IsObject()) {
        return r.fail("frames", "must be an object");
    }
    for (auto it = frames->value.MemberBegin(); it != frames->value.MemberEnd(); ++it) {
        const Json& f = it->value;
        const std::string at = std::string("frame \"") + it->name.GetString() + "\"";
        if (!f.IsArray() || f.Size() != 4 || !f[0].IsInt() || !f[1].IsInt() || !f[2].IsInt() ||
            !f[3].IsInt()) {
            return r.fail(at, "must be [x, y, w, h] in whole pixels");
        }
        if (f[0].GetInt() < 0 || f[1].GetInt() < 0 || f[2].GetInt() <= 0 || f[3].GetInt() <= 0) {
            return r.fail(at, "needs a place inside the atlas and a size above 0");
        }
        data.frames[it->name.GetString()] =
            Rect(static_cast<float>(f[0].GetInt()), static_cast<float>(f[1].GetInt()),
                 static_cast<float>(f[2].GetInt()), static_cast<float>(f[3].GetInt()));
    }
    return true;
}

// Gives `a` at t = 0 and `b` at t = 1. Rotations go through it as plain numbers, so 350 to 370
// turns on by 20 degrees, while 350 to 10 turns back by 340.
template <typename T>
T mix(const T& a, const T& b, float t) {
    return a + (b - a) * t;
}

// Before the first key frame the track runs from `rest` at frame 0.
template <typename T>
T sampleTrack(const Track<T>& track, float frame, const T& rest) {
    const auto& keys = track.keys;
    if (keys.empty()) {
        return rest;
    }
    // With a rest value of 0 and a first key of 100 at frame 10, frame 5 gives 50. Negative frames
    // count as 0 and so give the rest value. The span is 0 only when the first key sits at frame 0
    // and the frame asked for is negative; then the key's value is used without dividing.
    if (frame < keys.front().frame) {
        const float span = keys.front().frame;
        return span > 0 ? mix(rest, keys.front().value, std::max(frame, 0.0f) / span)
                        : keys.front().value;
    }
    // The last key frame at or before `frame`.
    auto next =
        std::upper_bound(keys.begin(), keys.end(), frame,
                         [](float f, const typename Track<T>::Key& k) { return f < k.frame; });
    // Stepping back is valid because `frame` is not before the first key here, so at least one key
    // lies at or before it. Of several keys on the same frame this picks the last.
    const auto& key = *(next - 1);
    if (next == keys.end() || key.step) {
        return key.value;
    }
    // With keys of 100 at frame 10 and 200 at frame 20, frame 15 is half way along the span and
    // gives 150.
    const float span = next->frame - key.frame;
    return span > 0 ? mix(key.value, next->value, (frame - key.frame) / span) : next->value;
}

// Unlike sampleTrack, this does not run from the rest value towards the first key: the rest
// display stays until that key's frame is reached, and then each key holds until the next.
int sampleDisplay(const Track<int>& track, float frame, int rest) {
    const auto& keys = track.keys;
    auto next = std::upper_bound(keys.begin(), keys.end(), frame,
                                 [](float f, const Track<int>::Key& k) { return f < k.frame; });
    return next == keys.begin() ? rest : (next - 1)->value;
}

}  // namespace

// Works out each property by itself from its own track, with the matching part of `rest` as the
// value for an empty track and as the start before the first key. An index beyond the timelines
// returns `rest` whole.
BonePose MovementData::sample(std::size_t bone, float frame, const BonePose& rest) const {
    if (bone >= bones.size()) {
        return rest;
    }
    const BoneTimeline& line = bones[bone];
    BonePose pose;
    pose.position = sampleTrack(line.position, frame, rest.position);
    pose.rotation = sampleTrack(line.rotation, frame, rest.rotation);
    // The pose stores the two scales apart but the track holds them as a pair, so they are joined
    // for sampling and split again after it.
    const Vec2 scale = sampleTrack(line.scale, frame, Vec2{rest.scaleX, rest.scaleY});
    pose.scaleX = scale.x;
    pose.scaleY = scale.y;
    // Values from the file are clamped when read, but `rest` comes from the caller, so the result
    // is clamped here as well.
    pose.opacity = std::clamp(sampleTrack(line.opacity, frame, rest.opacity), 0.0f, 255.0f);
    pose.display = sampleDisplay(line.display, frame, rest.display);
    return pose;
}

// A linear search that gives -1 for an unknown name. It is also used during parsing, while the
// list is still growing, where it finds only the bones read so far.
int ArmatureData::boneIndex(const std::string& bone) const {
    for (std::size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].name == bone) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Works like boneIndex and likewise doubles as the check for repeated names during parsing.
int ArmatureData::movementIndex(const std::string& movement) const {
    for (std::size_t i = 0; i < movements.size(); ++i) {
        if (movements[i].name == movement) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::shared_ptr<ArmatureData> ArmatureData::parse(const std::string& text, const std::string& file,
                                                  std::string* error) {
    Reader r;
    // Reports through the Reader, which keeps an earlier and more exact message if it has one,
    // then copies the result to the caller. The calls with empty texts below rely on this. `error`
    // may be null when the caller wants no reason, and it is left untouched when parsing succeeds.
    auto fail = [&](const std::string& where, const std::string& what) {
        r.fail(where, what);
        if (error != nullptr) {
            *error = r.error;
        }
        return nullptr;
    };
    rapidjson::Document doc;
    std::string reason;
    if (!json::parse(doc, text, &reason)) {
        return fail("file", reason);
    }
    if (!doc.IsObject()) {
        return fail("file", "must hold one object");
    }
    auto format = doc.FindMember("format");
    // The string test must precede GetString, and the comparison is exact, including case.
    if (format == doc.MemberEnd() || !format->value.IsString() ||
        std::string(format->value.GetString()) != kFormat) {
        return fail("format", std::string("must be \"") + kFormat + "\"");
    }
    auto version = doc.FindMember("version");
    if (version != doc.MemberEnd() && (!version->value.IsInt() || version->value.GetInt() < 1 ||
                                       version->value.GetInt() > kVersion)) {
        return fail("version", "unsupported");
    }

    auto data = std::make_shared<ArmatureData>();
    data->file = file;
    // Set before the read so that a file without a "name" keeps its stem. An empty name given in
    // the file overrides the stem and is refused below.
    data->name = stemOf(file);
    if (!readString(doc, "name", &data->name, r, "name")) {
        return fail("name", "");
    }
    if (data->name.empty()) {
        return fail("name", "must not be empty");
    }
    std::string atlas;
    if (!readString(doc, "atlas", &atlas, r, "atlas")) {
        return fail("atlas", "");
    }
    if (!atlas.empty()) {
        // The atlas is named relative to the animation file: "hero.png" in "dir/hero.anim.json"
        // becomes "dir/hero.png". Without an atlas the field stays empty and does not become a
        // bare folder.
        data->atlas = folderOf(file) + atlas;
    }
    if (!readFrames(doc, *data, r)) {
        return fail("frames", "");
    }
    if (!readNumber(doc, "fps", &data->fps, r, "fps")) {
        return fail("fps", "");
    }
    if (data->fps <= 0) {
        return fail("fps", "must be above 0");
    }

    auto bones = doc.FindMember("bones");
    if (bones != doc.MemberEnd()) {
        if (!bones->value.IsArray()) {
            return fail("bones", "must be a list");
        }
        std::size_t index = 0;
        for (const Json& b : bones->value.GetArray()) {
            if (!readBone(b, index++, *data, r)) {
                return fail("", "");
            }
        }
    }
    // Starts as the file order and is then sorted by z. The sort must be stable so that equal z
    // values keep file order: bones with z 2, 0, 2 are drawn as 1, 0, 2. Only this index list is
    // sorted, because parents and timelines refer to bones by their place in `bones`.
    data->drawOrder.resize(data->bones.size());
    for (std::size_t i = 0; i < data->bones.size(); ++i) {
        data->drawOrder[i] = static_cast<int>(i);
    }
    std::stable_sort(data->drawOrder.begin(), data->drawOrder.end(), [&](int a, int b) {
        return data->bones[static_cast<std::size_t>(a)].z <
               data->bones[static_cast<std::size_t>(b)].z;
    });

    // Comes after the bones because readMovement needs the complete list.
    auto movements = doc.FindMember("movements");
    if (movements != doc.MemberEnd()) {
        if (!movements->value.IsArray()) {
            return fail("movements", "must be a list");
        }
        std::size_t index = 0;
        for (const Json& m : movements->value.GetArray()) {
            if (!readMovement(m, index++, *data, r)) {
                return fail("", "");
            }
        }
    }
    return data;
}

// ---- cache

ArmatureCache* ArmatureCache::getInstance() {
    static ArmatureCache cache;
    return &cache;
}

// Only maps names and does not look at any file. The full ending is tested first because
// "hero.anim.json" also ends in ".json" and would otherwise become "hero.anim.anim.json". A name
// with none of the listed endings gets the ending appended, so "hero" gives "hero.anim.json".
std::string ArmatureCache::resolveFileName(const std::string& name) {
    if (name.ends_with(".anim.json")) {
        return name;
    }
    for (const char* ext : {".png", ".plist", ".xml", ".json"}) {
        if (name.ends_with(ext)) {
            return name.substr(0, name.size() - std::char_traits<char>::length(ext)) + ".anim.json";
        }
    }
    return name + ".anim.json";
}

std::string ArmatureCache::addFile(const std::string& file) {
    // The map is keyed by the resolved name, so all three names of a trio share one entry.
    const std::string resource = resolveFileName(file);
    auto known = fileToName_.find(resource);
    if (known != fileToName_.end()) {
        // Also the way out for a file that failed before: its stored name is empty, so it is
        // neither read nor logged again until clear is called.
        return known->second;
    }
    std::string text = FileUtils::getInstance()->getStringFromFile(resource);
    std::string error;
    std::shared_ptr<ArmatureData> data;
    // Empty text alone does not prove the file is missing, since it may exist and hold nothing.
    // Such a file goes on to the parser.
    if (text.empty() && !FileUtils::getInstance()->isFileExist(resource)) {
        log("armature: %s not found (asked for %s)", resource.c_str(), file.c_str());
    } else {
        data = ArmatureData::parse(text, resource, &error);
        if (data == nullptr) {
            log("armature: %s is malformed: %s", resource.c_str(), error.c_str());
        }
    }
    if (data == nullptr) {
        // A failed file yields no armature name, so the stem, its default name, is what gets
        // marked as broken.
        fileToName_[resource] = "";
        brokenNames_[stemOf(resource)] = true;
        return "";
    }
    // Copied out first, because `data` is moved into the map below and is null afterwards.
    const std::string name = data->name;
    if (byName_.count(name) != 0) {
        log("armature: %s defines \"%s\" again; the later file wins", resource.c_str(),
            name.c_str());
    }
    // Replacing an entry does not disturb armatures made from the earlier data, as they hold their
    // own shared pointer to it.
    byName_[name] = std::move(data);
    fileToName_[resource] = name;
    // The name can be found now, so an earlier failure of a file with that stem no longer counts.
    brokenNames_.erase(name);
    return name;
}

// Loads every name that is not empty, even after one has succeeded, and returns the first armature
// name obtained. When all three resolve to one file, the first call reads it and the other two are
// answered from the map.
std::string ArmatureCache::addFiles(const std::string& image, const std::string& plist,
                                    const std::string& xml) {
    std::string name;
    for (const std::string* file : {&image, &plist, &xml}) {
        if (file->empty()) {
            continue;
        }
        std::string got = addFile(*file);
        if (name.empty()) {
            name = std::move(got);
        }
    }
    return name;
}

// Looks only at what is already loaded and never reads a file. The caller shares ownership, so the
// data outlives a later clear.
std::shared_ptr<const ArmatureData> ArmatureCache::find(const std::string& armature) const {
    auto it = byName_.find(armature);
    return it == byName_.end() ? nullptr : it->second;
}

bool ArmatureCache::isKnownBroken(const std::string& armature) const {
    return brokenNames_.count(armature) != 0;
}

// All three maps go together, so files that loaded and files that failed are both read afresh when
// next asked for.
void ArmatureCache::clear() {
    byName_.clear();
    fileToName_.clear();
    brokenNames_.clear();
}

}  // namespace engine
