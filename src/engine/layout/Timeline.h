#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/scene/Geometry.h"

namespace engine {

// Key frames of one named node of a layout.
struct TimelineKey {
    int frame = 0;
    bool step = false;  // hold these values until the next key frame
    std::optional<Vec2> position;
    std::optional<Vec2> scale;
    std::optional<float> rotation;
    std::optional<float> opacity;
    std::optional<bool> visible;
};

struct TimelineTrack {
    std::string node;
    std::vector<TimelineKey> keys;  // by frame
};

// A layout's timeline, run as an action on the layout's root node. It plays a range of frames
// once or looped, setting the key-framed properties of the named nodes, and calls the last-frame
// callback when the range's last frame is reached. It never finishes by itself: after a range
// that does not loop it waits, still attached, for the next play.
class Timeline : public Action {
  public:
    static Timeline* create(std::vector<TimelineTrack> tracks, int duration, float fps);
    Timeline* clone() const override;

    void gotoFrameAndPlay(int startFrame, bool loop);
    void gotoFrameAndPlay(int startFrame, int endFrame, bool loop);
    void gotoFrameAndPause(int frame);
    void pause() { playing_ = false; }
    void resume() { playing_ = true; }
    bool isPlaying() const { return playing_; }
    int getCurrentFrame() const { return static_cast<int>(current_); }
    int getDuration() const { return duration_; }
    int getStartFrame() const { return start_; }
    int getEndFrame() const { return end_; }
    void setLastFrameCallFunc(std::function<void()> callback) { lastFrame_ = std::move(callback); }
    void setTimeSpeed(float speed) { speed_ = speed; }

    void startWithTarget(Node* target) override;
    bool isDone() const override { return false; }
    void step(float dt) override;

  private:
    Timeline() = default;
    void apply(double frame);

    std::vector<TimelineTrack> tracks_;
    std::map<std::string, Node*> nodes_;
    int duration_ = 0;
    float fps_ = 60;
    float speed_ = 1;
    double current_ = 0;
    int start_ = 0;
    int end_ = 0;
    bool loop_ = false;
    bool playing_ = false;
    std::function<void()> lastFrame_;
};

}  // namespace engine
