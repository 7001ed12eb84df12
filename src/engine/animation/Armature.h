#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/ArmatureData.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class Armature;
class Texture;

// One bone of an armature: its current pose, the images it can show and whether it is shown.
// Owned by its armature; pointers stay valid for the armature's life.
class Bone {
  public:
    ~Bone();
    Bone(const Bone&) = delete;
    Bone& operator=(const Bone&) = delete;

    const std::string& getName() const;
    Bone* getParentBone() const { return parent_; }
    Armature* getArmature() const { return armature_; }

    // A hidden bone draws nothing, and neither do the bones below it.
    void setVisible(bool visible) { visible_ = visible; }
    bool isVisible() const { return visible_; }

    // Shows `image` (a frame of the armature's atlas, or else a picture resource name) as the
    // display at `index`, keeping that display's pivot; an index one past the last adds a display
    // with a centred pivot. False (and a log line) for any other index.
    bool changeDisplay(const std::string& image, int index = 0);
    std::size_t getDisplayCount() const { return skins_.size(); }
    // The display index the bone shows now (-1: none).
    int getDisplayIndex() const { return pose_.display; }
    // The display shown where no movement sets one.
    void setRestDisplayIndex(int index);

    // The current pose (in the parent bone's space) and the bone-to-armature-node transform.
    const BonePose& getPose() const { return pose_; }
    Affine getArmatureTransform() const;

  private:
    friend class Armature;
    struct Skin {
        Texture* texture = nullptr;  // retained
        TextureRect rect;
        Size size;
        Vec2 pivot{0.5f, 0.5f};
    };
    Bone(Armature* armature, std::size_t index, Bone* parent);
    void setSkin(Skin& skin, const std::string& image);

    Armature* armature_;
    std::size_t index_;
    Bone* parent_;
    std::vector<Skin> skins_;
    BonePose rest_;
    BonePose pose_;
    Affine world_;  // bone to armature space
    bool visible_ = true;
};

// A node that draws an armature: bones in a hierarchy, each showing one of its images with the
// composed transform of its pose, and movements of key frames that pose the bones over time. The
// node's content size is the bounding box of the rest pose; its anchor point lies in that box.
// An armature whose file is missing or malformed is empty: it draws nothing and plays nothing.
class Armature : public Node {
  public:
    enum class Loop { AsData, Once, Forever };
    // Raised when a movement completes: a movement that does not loop after its duration, a
    // looping one at the end of every loop (`looped` is then true).
    using CompletionCallback =
        std::function<void(Armature* armature, const std::string& movement, bool looped)>;

    // By armature name, from a file loaded into ArmatureCache.
    static Armature* create(const std::string& name);
    // Loads the animation behind any name of its trio and creates its armature.
    static Armature* createFromFile(const std::string& file);
    ~Armature() override;

    bool isEmpty() const { return data_ == nullptr; }
    const std::string& getArmatureName() const { return armatureName_; }
    const ArmatureData* getData() const { return data_.get(); }

    // --- movements
    // Starts a movement from its first frame; false (and a log line) when there is no such one.
    bool play(const std::string& movement, Loop loop = Loop::AsData);
    bool playByIndex(int index, Loop loop = Loop::AsData);
    // Stops advancing and keeps the pose shown.
    void stop();
    bool isPlaying() const { return playing_; }
    // Moves the current movement to `frame` (clamped to its duration) and poses the bones there.
    void gotoFrame(float frame);
    float getCurrentFrame() const { return static_cast<float>(frame_); }
    int getMovementIndex() const { return movement_; }
    // Empty when no movement was played.
    std::string getMovementName() const;
    std::size_t getMovementCount() const;
    // Multiplies the key-frame rate; kept across movements. Negative values count as 0.
    // A paced armature moves at the pace of decorative motions (Director::isPacedFrame),
    // each move covering the frames since the last.
    void setPaced(bool paced) { paced_ = paced; }
    void setSpeedScale(float scale);
    float getSpeedScale() const { return speedScale_; }
    void setCompletionCallback(CompletionCallback callback) { completion_ = std::move(callback); }

    // Runs the current movement on by `seconds` (the node's schedule calls it every frame).
    void advance(float seconds);

    // --- bones
    Bone* getBone(const std::string& name) const;
    const std::vector<std::unique_ptr<Bone>>& getBones() const { return bones_; }
    // Replaces a display of the named bone (see Bone::changeDisplay).
    bool changeDisplay(const std::string& bone, const std::string& image, int index = 0);

    void onEnter() override;
    void draw(Renderer& renderer, const DrawState& state) override;

    // Resolves a display image: a frame of the atlas, or else a picture resource.
    Texture* imageTexture(const std::string& image, TextureRect* rect) const;

  protected:
    Armature() = default;
    bool initWithName(const std::string& name);

  private:
    friend class Bone;
    void applyPose();
    void updateWorld();
    void startTicking();
    float durationOf(int movement) const;
    bool loops() const;

    std::string armatureName_;
    std::shared_ptr<const ArmatureData> data_;
    std::vector<std::unique_ptr<Bone>> bones_;
    Texture* atlas_ = nullptr;  // retained
    Vec2 origin_;               // armature-space corner of the content box

    int movement_ = -1;
    double frame_ = 0;
    bool playing_ = false;
    Loop loop_ = Loop::AsData;
    float speedScale_ = 1;
    bool paced_ = false;
    double pacedPending_ = 0;  // seconds not yet moved, while paced
    unsigned generation_ = 0;  // bumped whenever a movement starts or stops
    bool worldDirty_ = true;
    CompletionCallback completion_;
};

}  // namespace engine
