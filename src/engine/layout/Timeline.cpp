/*
 * Plays key frames on nodes found by name. Starting on a target resolves the track names to nodes,
 * a goto call picks the range and position, and `step` turns elapsed seconds into a fractional
 * frame that `apply` samples for each property. Start the action before a goto call if its first
 * frame should show at once, since `apply` skips tracks without a resolved node.
 */
#include "engine/layout/Timeline.h"

#include <cmath>

#include "engine/scene/Node.h"

namespace engine {

Timeline* Timeline::create(std::vector<TimelineTrack> tracks, int duration, float fps) {
    auto* t = new Timeline();
    for (TimelineTrack& track : tracks) {
        // Sampling relies on this order. The sort is stable, so of two keys on the same frame the
        // later one in the file wins.
        std::stable_sort(
            track.keys.begin(), track.keys.end(),
            [](const TimelineKey& a, const TimelineKey& b) { return a.frame < b.frame; });
    }
    t->tracks_ = std::move(tracks);
    t->duration_ = std::max(0, duration);
    t->fps_ = fps > 0 ? fps : 60;
    t->end_ = t->duration_;
    t->autorelease();
    return t;
}

// Copies the tracks and speed, but not the range, position, callback or resolved nodes: the clone
// is idle at frame 0.
Timeline* Timeline::clone() const {
    Timeline* t = create(tracks_, duration_, fps_);
    t->speed_ = speed_;
    return t;
}

void Timeline::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    nodes_.clear();
    for (const TimelineTrack& track : tracks_) {
        // The target may itself be a track's node, so its own name is tried first. The map holds
        // plain pointers, so these nodes must outlive their use here.
        Node* n = target->getName() == track.node ? target : target->findChildByName(track.node);
        if (n != nullptr) {
            nodes_[track.node] = n;
        }
    }
}

void Timeline::gotoFrameAndPlay(int startFrame, bool loop) {
    gotoFrameAndPlay(startFrame, duration_, loop);
}

void Timeline::gotoFrameAndPlay(int startFrame, int endFrame, bool loop) {
    // The end is never before the start: with duration 60, a request for 50 to 20 becomes the
    // single frame 50. Unless looped, such a range finishes within this call, callback included.
    start_ = std::clamp(startFrame, 0, duration_);
    end_ = std::clamp(endFrame, start_, duration_);
    loop_ = loop;
    current_ = start_;
    playing_ = true;
    apply(current_);
    if (start_ == end_ && !loop_) {
        playing_ = false;
        if (lastFrame_) {
            auto callback = lastFrame_;
            callback();
        }
    }
}

// The range and loop flag are kept, so `resume` plays on towards the same end.
void Timeline::gotoFrameAndPause(int frame) {
    current_ = std::clamp(frame, 0, duration_);
    playing_ = false;
    apply(current_);
}

void Timeline::step(float dt) {
    if (!playing_ || target_ == nullptr) {
        return;
    }
    current_ += static_cast<double>(dt) * static_cast<double>(fps_) * static_cast<double>(speed_);
    // Frame counts are whole at the range's end; allow for float steps that land a hair short.
    if (current_ + 1e-4 >= static_cast<double>(end_)) {
        if (loop_ && end_ > start_) {
            const double length = end_ - start_;
            const double over = current_ - static_cast<double>(end_);
            apply(end_);
            // For the range 10 to 40, reaching 43.5 wraps to 13.5. A step spanning several rounds
            // still gives one callback. The max covers a frame accepted just short of the end.
            current_ = static_cast<double>(start_) + std::fmod(std::max(0.0, over), length);
            apply(current_);
        } else {
            current_ = end_;
            apply(current_);
            // Cleared before the callback, which may start a new range.
            playing_ = false;
        }
        if (lastFrame_) {
            auto callback = lastFrame_;  // the callback may replace itself
            callback();
        }
        return;
    }
    apply(current_);
}

namespace {

// Skips keys lacking the property. With 10 at frame 0 and 30 at frame 20, frame 5 gives 15. After
// the last key its value holds.
template <typename T, typename Get>
std::optional<T> sample(const std::vector<TimelineKey>& keys, double frame, Get get) {
    const TimelineKey* before = nullptr;
    const TimelineKey* after = nullptr;
    for (const TimelineKey& k : keys) {
        if (!get(k).has_value()) {
            continue;
        }
        if (static_cast<double>(k.frame) <= frame + 1e-6) {
            before = &k;
        } else {
            after = &k;
            break;
        }
    }
    if (before == nullptr) {
        return std::nullopt;  // before the first key: the node keeps its own value
    }
    const T a = *get(*before);
    if (after == nullptr || before->step) {
        return a;
    }
    const T b = *get(*after);
    // The divisor is positive, as `after` lies beyond the frame and `before` does not.
    const double t = (frame - before->frame) / static_cast<double>(after->frame - before->frame);
    return a + (b - a) * static_cast<float>(t);
}

}  // namespace

void Timeline::apply(double frame) {
    for (const TimelineTrack& track : tracks_) {
        auto it = nodes_.find(track.node);
        if (it == nodes_.end()) {
            continue;
        }
        Node* n = it->second;
        if (auto p =
                sample<Vec2>(track.keys, frame, [](const TimelineKey& k) { return k.position; })) {
            n->setPosition(*p);
        }
        if (auto s =
                sample<Vec2>(track.keys, frame, [](const TimelineKey& k) { return k.scale; })) {
            n->setScale(s->x, s->y);
        }
        if (auto r =
                sample<float>(track.keys, frame, [](const TimelineKey& k) { return k.rotation; })) {
            n->setRotation(*r);
        }
        if (auto o =
                sample<float>(track.keys, frame, [](const TimelineKey& k) { return k.opacity; })) {
            // Rounded rather than cut: 127.6 gives 128.
            n->setOpacity(static_cast<std::uint8_t>(std::clamp(std::lround(*o), 0L, 255L)));
        }
        // Visibility always steps.
        const TimelineKey* shown = nullptr;
        // The last matching key wins; before the first, visibility is left alone.
        for (const TimelineKey& k : track.keys) {
            if (k.visible.has_value() && static_cast<double>(k.frame) <= frame + 1e-6) {
                shown = &k;
            }
        }
        if (shown != nullptr) {
            n->setVisible(*shown->visible);
        }
    }
}

}  // namespace engine
