/*
 * Builds a tree of bones from cached animation data, plays its movements and draws the result as
 * textured quads. A scheduled tick calls advance(), which moves frame_ on by time, fps and speed;
 * applyPose() samples each bone's pose at that frame and marks the world transforms stale, and
 * updateWorld() recomputes them later, when they are needed. initWithName() must succeed first:
 * without data_, playing and drawing do nothing. generation_ changes when a movement is started or
 * stopped while playing, which lets advance() notice that a completion callback did so.
 */
#include "engine/animation/Armature.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/renderer/Texture.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {

constexpr float kDegToRad = 0.017453292519943295f;
// Frame counts are sums of many small steps; a loop end this close counts as reached.
constexpr double kFrameEpsilon = 1e-4;
const char* const kScheduleKey = "armature";

// Rotation is in degrees. At 90 the cosine is about 0 and the sine 1, which gives {0, -scaleX,
// scaleY, 0, x, y}.
Affine poseTransform(const BonePose& pose) {
    const float r = pose.rotation * kDegToRad;
    const float c = std::cos(r);
    const float s = std::sin(r);
    return {c * pose.scaleX, -s * pose.scaleX, s * pose.scaleY,
            c * pose.scaleY, pose.position.x,  pose.position.y};
}

}  // namespace

// ---- Bone

Bone::Bone(Armature* armature, std::size_t index, Bone* parent)
    : armature_(armature), index_(index), parent_(parent) {}

Bone::~Bone() {
    for (Skin& skin : skins_) {
        if (skin.texture != nullptr) {
            skin.texture->release();
        }
    }
}

const std::string& Bone::getName() const {
    return armature_->getData()->bones[index_].name;
}

void Bone::setSkin(Skin& skin, const std::string& image) {
    TextureRect rect;
    Texture* texture = armature_->imageTexture(image, &rect);
    // The new texture is retained before the old one is released, since both may be the same one
    // and releasing first could free it.
    texture->retain();
    if (skin.texture != nullptr) {
        skin.texture->release();
    }
    skin.texture = texture;
    skin.rect = rect;
    skin.size = {static_cast<float>(rect.w), static_cast<float>(rect.h)};
}

bool Bone::changeDisplay(const std::string& image, int index) {
    // An index equal to the number of displays adds one: with three, 0 to 2 replace, 3 appends and
    // 4 is refused.
    if (index < 0 || static_cast<std::size_t>(index) > skins_.size()) {
        log("armature %s: bone %s has no display %d to change",
            armature_->getArmatureName().c_str(), getName().c_str(), index);
        return false;
    }
    if (static_cast<std::size_t>(index) == skins_.size()) {
        skins_.emplace_back();
    }
    setSkin(skins_[static_cast<std::size_t>(index)], image);
    return true;
}

// Anything below -1 becomes -1, which shows no image. There is no upper limit here; draw() skips
// an index past the last skin.
void Bone::setRestDisplayIndex(int index) {
    rest_.display = std::max(index, -1);
    armature_->applyPose();
}

Affine Bone::getArmatureTransform() const {
    armature_->updateWorld();
    // Taking away origin_ puts the lower left corner of the content box at zero, the same shift
    // draw() makes.
    return Affine::translation(-armature_->origin_.x, -armature_->origin_.y) * world_;
}

// ---- Armature

Armature* Armature::create(const std::string& name) {
    auto* armature = new Armature();
    // The result is not passed on: for an unknown name the caller still gets an armature, one
    // without data_ that draws nothing.
    armature->initWithName(name);
    armature->autorelease();
    return armature;
}

Armature* Armature::createFromFile(const std::string& file) {
    const std::string name = ArmatureCache::getInstance()->addFile(file);
    auto* armature = new Armature();
    if (name.empty()) {
        armature->armatureName_ = file;  // the failure is already logged
    } else {
        armature->initWithName(name);
    }
    armature->autorelease();
    return armature;
}

Armature::~Armature() {
    bones_.clear();
    if (atlas_ != nullptr) {
        atlas_->release();
    }
}

// A failed call leaves data_ null, so it can be tried again; after a successful one, further calls
// change nothing.
bool Armature::initWithName(const std::string& name) {
    if (data_ != nullptr) {
        return false;  // already made
    }
    armatureName_ = name;
    setName(name);
    ArmatureCache* cache = ArmatureCache::getInstance();
    data_ = cache->find(name);
    if (data_ == nullptr) {
        if (!cache->isKnownBroken(name)) {
            log("armature: no loaded animation defines \"%s\"", name.c_str());
        }
        return false;
    }
    // The atlas has to be in place before the bones are made, because setSkin() looks images up in
    // it through imageTexture().
    if (!data_->atlas.empty()) {
        atlas_ = TextureCache::getInstance()->addImage(data_->atlas);
        atlas_->retain();
    }
    bones_.reserve(data_->bones.size());
    for (std::size_t i = 0; i < data_->bones.size(); ++i) {
        const BoneData& bd = data_->bones[i];
        // A parent must come before its children in the data: its bone is read while bones_ is
        // still growing, and updateWorld() relies on the same order.
        Bone* parent = bd.parent >= 0 ? bones_[static_cast<std::size_t>(bd.parent)].get() : nullptr;
        auto bone = std::unique_ptr<Bone>(new Bone(this, i, parent));
        bone->rest_ = bd.rest;
        bone->skins_.resize(bd.displays.size());
        for (std::size_t d = 0; d < bd.displays.size(); ++d) {
            bone->setSkin(bone->skins_[d], bd.displays[d].image);
            bone->skins_[d].pivot = bd.displays[d].pivot;
        }
        bones_.push_back(std::move(bone));
    }
    applyPose();

    // The content box: the rest pose's images in armature space.
    updateWorld();
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const auto& bone : bones_) {
        const int d = bone->pose_.display;
        if (d < 0 || static_cast<std::size_t>(d) >= bone->skins_.size()) {
            continue;
        }
        const Bone::Skin& skin = bone->skins_[static_cast<std::size_t>(d)];
        // The pivot is a fraction of the image size: 100 by 40 with pivot (0.5, 0.5) runs from
        // (-50, -20) to (50, 20).
        const float left = -skin.pivot.x * skin.size.width;
        const float bottom = -skin.pivot.y * skin.size.height;
        const Vec2 corners[4] = {{left, bottom},
                                 {left + skin.size.width, bottom},
                                 {left + skin.size.width, bottom + skin.size.height},
                                 {left, bottom + skin.size.height}};
        for (const Vec2& corner : corners) {
            const Vec2 p = bone->world_.apply(corner);
            // The first corner seeds the box. Starting from zero would stretch it to the root:
            // corners from x 30 to 80 must give a width of 50, not 80.
            if (!any) {
                x0 = x1 = p.x;
                y0 = y1 = p.y;
                any = true;
            }
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
        }
    }
    // applyPose() and changeDisplay() do not resize this box later. With no image to show it is
    // empty, at zero.
    origin_ = {x0, y0};
    setContentSize({x1 - x0, y1 - y0});
    return true;
}

// Images listed among the atlas frames share the atlas; others come from the texture cache and use
// their full area. The texture is not retained for the caller, so setSkin() does that.
Texture* Armature::imageTexture(const std::string& image, TextureRect* rect) const {
    if (data_ != nullptr && atlas_ != nullptr) {
        auto frame = data_->frames.find(image);
        if (frame != data_->frames.end()) {
            const Rect& r = frame->second;
            const int w = atlas_->getPixelsWide();
            const int h = atlas_->getPixelsHigh();
            // A frame reaching past the atlas is cut at its edge.
            const int x = std::min(static_cast<int>(r.origin.x), w);
            // In an atlas 256 wide, a frame at x 240 with width 32 keeps 16. One starting past the
            // edge gets width 0, and draw() skips it.
            const int y = std::min(static_cast<int>(r.origin.y), h);
            *rect = {x, y, std::min(static_cast<int>(r.size.width), w - x),
                     std::min(static_cast<int>(r.size.height), h - y)};
            return atlas_;
        }
    }
    Texture* texture = TextureCache::getInstance()->addImage(image);
    *rect = {0, 0, texture->getPixelsWide(), texture->getPixelsHigh()};
    return texture;
}

float Armature::durationOf(int movement) const {
    return data_->movements[static_cast<std::size_t>(movement)].duration;
}

// Loop::AsData reads the movement's own flag, so movement_ must be a valid index by then;
// advance() checks for a negative one first.
bool Armature::loops() const {
    switch (loop_) {
        case Loop::Once:
            return false;
        case Loop::Forever:
            return true;
        case Loop::AsData:
            break;
    }
    return data_->movements[static_cast<std::size_t>(movement_)].loop;
}

bool Armature::play(const std::string& movement, Loop loop) {
    if (data_ == nullptr) {
        return false;
    }
    const int index = data_->movementIndex(movement);
    if (index < 0) {
        log("armature %s: no movement \"%s\"", armatureName_.c_str(), movement.c_str());
        return false;
    }
    return playByIndex(index, loop);
}

bool Armature::playByIndex(int index, Loop loop) {
    if (data_ == nullptr) {
        return false;
    }
    if (index < 0 || static_cast<std::size_t>(index) >= data_->movements.size()) {
        log("armature %s: no movement %d (it has %zu)", armatureName_.c_str(), index,
            data_->movements.size());
        return false;
    }
    movement_ = index;
    loop_ = loop;
    // Playing goes back to frame 0 even for the movement already running. Saved-up paced time is
    // dropped so that it is not charged to the new movement.
    frame_ = 0;
    pacedPending_ = 0;
    playing_ = true;
    ++generation_;
    applyPose();
    startTicking();
    return true;
}

void Armature::stop() {
    if (playing_) {
        ++generation_;
    }
    playing_ = false;
    unschedule(kScheduleKey);
}

void Armature::gotoFrame(float frame) {
    if (movement_ < 0) {
        return;
    }
    // With a duration of 30, 45 becomes 30 and -2 becomes 0. playing_ is not touched, so a running
    // movement goes on from the new frame.
    frame_ =
        std::clamp(static_cast<double>(frame), 0.0, static_cast<double>(durationOf(movement_)));
    applyPose();
}

std::string Armature::getMovementName() const {
    return movement_ < 0 ? std::string()
                         : data_->movements[static_cast<std::size_t>(movement_)].name;
}

std::size_t Armature::getMovementCount() const {
    return data_ == nullptr ? 0 : data_->movements.size();
}

void Armature::setSpeedScale(float scale) {
    // Negative, infinite and NaN scales become 0, which holds the movement at its frame while the
    // timer keeps running.
    speedScale_ = std::isfinite(scale) ? std::max(scale, 0.0f) : 0.0f;
}

void Armature::startTicking() {
    if (!isScheduled(kScheduleKey)) {
        schedule([this](float dt) { advance(dt); }, kScheduleKey);
    }
}

void Armature::onEnter() {
    Node::onEnter();
    // A removal with cleanup drops the schedule; a movement still playing picks up again.
    if (playing_) {
        startTicking();
    }
}

void Armature::advance(float seconds) {
    if (!playing_ || data_ == nullptr || movement_ < 0 || !(seconds > 0)) {
        return;
    }
    // Time is saved up between paced frames: three ticks of 0.016, with only the last on a paced
    // frame, give one step of 0.048.
    if (paced_) {
        pacedPending_ += static_cast<double>(seconds);
        if (!Director::getInstance()->isPacedFrame()) {
            return;
        }
        seconds = static_cast<float>(pacedPending_);
        pacedPending_ = 0;
    }
    const auto duration = static_cast<double>(durationOf(movement_));
    frame_ += static_cast<double>(seconds) * data_->fps * speedScale_;
    unsigned loopsDone = 0;
    bool finished = false;
    if (frame_ >= duration - kFrameEpsilon) {
        if (!loops()) {
            // playing_ and the timer are cleared before the callback runs, so a callback that
            // calls play() starts afresh and is not undone.
            frame_ = duration;
            playing_ = false;
            finished = true;
            unschedule(kScheduleKey);
        } else if (duration > 0) {
            // A long step may pass several ends: with duration 10, frame 27 goes to 17, then 7,
            // and counts 2 loops. max() is for a frame just short of the end: 9.99995 counts as
            // reached and would otherwise turn negative.
            while (frame_ >= duration - kFrameEpsilon) {
                frame_ = std::max(0.0, frame_ - duration);
                ++loopsDone;
            }
        } else {
            // A looping movement of zero length stays on frame 0 and reports no loops; the
            // subtraction above would never end on it.
            frame_ = 0;
        }
    }
    applyPose();
    if (!completion_ || (!finished && loopsDone == 0)) {
        return;
    }
    // The callback may play, stop or remove this armature; it stays alive until the frame ends.
    retain();
    const std::string name = getMovementName();
    const unsigned generation = generation_;
    const CompletionCallback callback = completion_;
    if (finished) {
        callback(this, name, false);
    } else {
        // With 2 loops done, a callback that plays or stops on the first report raises
        // generation_, and the second is not sent.
        for (unsigned i = 0; i < loopsDone && generation == generation_; ++i) {
            callback(this, name, true);
        }
    }
    autorelease();
}

void Armature::applyPose() {
    if (data_ == nullptr) {
        return;
    }
    const MovementData* movement =
        movement_ >= 0 ? &data_->movements[static_cast<std::size_t>(movement_)] : nullptr;
    const auto frame = static_cast<float>(frame_);
    bool moved = false;
    for (std::size_t i = 0; i < bones_.size(); ++i) {
        Bone& bone = *bones_[i];
        const BonePose pose =
            movement != nullptr ? movement->sample(i, frame, bone.rest_) : bone.rest_;
        // This refers to the pose still stored in the bone, so the comparison must come before the
        // assignment below.
        const BonePose& was = bone.pose_;
        moved = moved || pose.position.x != was.position.x || pose.position.y != was.position.y ||
                pose.rotation != was.rotation || pose.scaleX != was.scaleX ||
                pose.scaleY != was.scaleY || pose.opacity != was.opacity ||
                pose.display != was.display;
        bone.pose_ = pose;
    }
    worldDirty_ = true;
    // A movement holding still (a figure standing) does not wake the frame loop.
    if (moved) {
        changed();
    }
}

void Armature::updateWorld() {
    if (!worldDirty_) {
        return;
    }
    // One pass is enough because parents precede children: a parent's world_ is already up to date
    // when its child is reached.
    for (const auto& bone : bones_) {
        const Affine local = poseTransform(bone->pose_);
        bone->world_ = bone->parent_ != nullptr ? bone->parent_->world_ * local : local;
    }
    worldDirty_ = false;
}

Bone* Armature::getBone(const std::string& name) const {
    if (data_ == nullptr) {
        return nullptr;
    }
    const int index = data_->boneIndex(name);
    return index < 0 ? nullptr : bones_[static_cast<std::size_t>(index)].get();
}

bool Armature::changeDisplay(const std::string& bone, const std::string& image, int index) {
    // applyPose() calls changed() only when a pose differs, and swapping an image alters none, so
    // the change is reported here.
    changed();
    Bone* b = getBone(bone);
    if (b == nullptr) {
        if (data_ != nullptr) {
            log("armature %s: no bone \"%s\"", armatureName_.c_str(), bone.c_str());
        }
        return false;
    }
    return b->changeDisplay(image, index);
}

void Armature::draw(Renderer& renderer, const DrawState& state) {
    if (data_ == nullptr) {
        return;
    }
    updateWorld();
    const Affine base = state.transform * Affine::translation(-origin_.x, -origin_.y);
    for (const int index : data_->drawOrder) {
        const Bone& bone = *bones_[static_cast<std::size_t>(index)];
        const int d = bone.pose_.display;
        if (d < 0 || static_cast<std::size_t>(d) >= bone.skins_.size() || bone.pose_.opacity <= 0) {
            continue;
        }
        bool shown = true;
        // A hidden bone hides its descendants, so the whole parent chain is checked. Opacity, by
        // contrast, comes from the bone's own pose and not from its parents.
        for (const Bone* b = &bone; b != nullptr && shown; b = b->parent_) {
            shown = b->visible_;
        }
        if (!shown) {
            continue;
        }
        const Bone::Skin& skin = bone.skins_[static_cast<std::size_t>(d)];
        if (skin.rect.w <= 0 || skin.rect.h <= 0) {
            continue;
        }
        DrawState s = state;
        s.transform = base * bone.world_;
        // Bone opacity is on a scale of 255: 200 for the node and 51 for the bone give 200 * 51 /
        // 255 = 40.
        s.opacity = static_cast<std::uint8_t>(
            std::lround(static_cast<float>(state.opacity) * bone.pose_.opacity / 255.0f));
        const Rect quad{-skin.pivot.x * skin.size.width, -skin.pivot.y * skin.size.height,
                        skin.size.width, skin.size.height};
        drawTextureQuad(renderer, s, skin.texture, skin.rect, quad);
    }
}

}  // namespace engine
