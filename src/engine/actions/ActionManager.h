#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

// Steps every running action once per frame, target by target in the order targets first got
// an action, and each target's actions in the order they were run. Actions added while stepping
// start with the next frame; removed ones are dropped at once and never stepped again.
//
// A paused target's actions are parked: they leave the frame's walk (so a frame costs what the
// running targets have, however many are paused) and remember the frame from which they stood
// still, so that `replayFrame` can run them through the frames they missed.
class ActionManager {
  public:
    ActionManager() = default;
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeActionByTag(int tag, const Node* target);
    void removeAllActionsByTag(int tag, const Node* target);
    void removeAllActionsFromTarget(const Node* target);
    void removeAllActions();
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(const Node* target);
    void resumeTarget(const Node* target);

    void update(float dt);

    // Frames stepped so far and the seconds they stood for.
    // The delta of frame `frame` (numbered from 1), kept for the last kDeltaHistory frames; the
    // mean delta for older or unknown ones.
    float frameDelta(std::uint64_t frame) const;
    static constexpr std::size_t kDeltaHistory = 4096;
    std::uint64_t getFrames() const { return frames_; }
    double getSeconds() const { return seconds_; }
    // The first frame a paused target's actions missed (frames are numbered by getFrames()
    // after them, from 1); 0 when it has none parked.
    std::uint64_t missedSince(const Node* target) const;
    // Steps a paused target's parked actions once by `dt`, as frame `frame` would have: only
    // those already parked before that frame. Actions the step runs start from the next one.
    void replayFrame(const Node* target, std::uint64_t frame, float dt);

  private:
    struct Slot {
        Action* action = nullptr;  // retained; null once removed
        std::uint64_t since = 0;   // the first frame it stood still in, once parked
    };
    struct Element {
        Node* target = nullptr;
        std::vector<Slot> actions;
        std::uint64_t order = 0;  // when the target first got an action: the walk's order
        bool paused = false;
        bool listed = false;   // in elements_ (else parked, or waiting in resumed_)
        bool pending = false;  // in resumed_
        int busy = 0;          // being replayed: not deleted until done
    };
    Element* find(const Node* target) const;
    // The frame a newly parked action first misses.
    std::uint64_t nextFrame() const { return replaying_ != 0 ? replaying_ + 1 : frames_ + 1; }
    void compact();
    // Puts resumed targets back into the walk, in their order.
    void mergeResumed();
    void dropIfEmpty(Element* element);

    std::vector<Element*> elements_;  // the walk: running targets, in order
    std::vector<Element*> resumed_;   // resumed targets waiting to rejoin the walk
    std::unordered_map<const Node*, Element*> byTarget_;
    std::uint64_t nextOrder_ = 0;
    std::uint64_t frames_ = 0;
    double seconds_ = 0;
    std::vector<float> deltas_ = std::vector<float>(kDeltaHistory, 0.0f);
    std::uint64_t replaying_ = 0;  // the frame being replayed, or 0
    bool updating_ = false;
};

}  // namespace engine
