/*
 * Builds the scene tree: a parent holds a reference to its children, and a node's actions and
 * schedules run while it is on the stage. Entering and leaving spread down the tree, and the
 * managers resume or pause along with them, so a node built off the stage starts its work when it
 * enters. Geometry setters mark a cached transform dirty, and it is rebuilt when next asked for.
 * Drawing sorts children lazily and passes transform, opacity and colour downwards. A suspended
 * branch stays attached but leaves the stage, and on waking it replays the frames it missed before
 * it enters again.
 */
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/ActionManager.h"
#include "engine/base/Check.h"
#include "engine/base/Director.h"
#include "engine/input/EventDispatcher.h"
#include "engine/renderer/Renderer.h"
#include "engine/scene/Stage.h"

namespace engine {

namespace {

// Numbers start at 1 and grow with every insertion or reorder in any parent, so two siblings never
// tie on arrival while the counter has not wrapped.
unsigned nextArrival() {
    static unsigned counter = 0;
    return ++counter;
}

constexpr float kDegToRad = 0.017453292519943295f;

ActionManager* actions() {
    return Stage::getInstance()->getActionManager();
}
Scheduler* scheduler() {
    return Director::getInstance()->getScheduler();
}

}  // namespace

Node::Node() = default;

// The new node's first reference is handed to the autorelease pool, so a caller who wants to keep
// it must retain it or add it to a parent.
Node* Node::create() {
    auto* node = new Node();
    node->init();
    node->autorelease();
    return node;
}

// The managers and the dispatcher know this node by its address, so their entries go first.
// Children may live on if someone else retains them, hence the cleared parent_, which would
// otherwise dangle.
Node::~Node() {
    actions()->removeAllActionsFromTarget(this);
    scheduler()->unscheduleAllForTarget(this);
    Stage::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    for (Node* child : children_) {
        child->parent_ = nullptr;
        child->release();
    }
    if (userObject_ != nullptr) {
        userObject_->release();
    }
}

// ---- hierarchy

std::string Node::describe() const {
    std::string text = className(this);
    if (!name_.empty()) {
        text += " \"" + name_ + "\"";
    }
    // -1 stands for "no tag" here. A node named menu with tag 3 reads as its class name followed
    // by "menu" in quotes and #3.
    if (tag_ != -1) {
        text += " #" + std::to_string(tag_);
    }
    return text;
}

// Keeps the z order the child already has. Null is passed on so that insertChild reports it in one
// place.
void Node::addChild(Node* child) {
    addChild(child, child != nullptr ? child->localZOrder_ : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    // Set before insertion because a running parent calls the child's onEnter from insertChild,
    // and that handler may look at the tag.
    if (child != nullptr) {
        child->tag_ = tag;
    }
    insertChild(child, localZOrder);
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (child != nullptr) {
        child->name_ = name;
    }
    insertChild(child, localZOrder);
}

// Climbs from this node to the root, so the answer is true when `node` is this node or lies above
// it. insertChild uses it to refuse a child that would close a loop, which would make every walk
// up through parent_ endless.
bool Node::isAncestorOrSelf(const Node* node) const {
    for (const Node* n = this; n != nullptr; n = n->parent_) {
        if (n == node) {
            return true;
        }
    }
    return false;
}

// The conditions are checked in this order because the later ones dereference the child. A refused
// child is neither retained nor linked.
void Node::insertChild(Node* child, int localZOrder) {
    if (!BZ_CONTRACT(child != nullptr, "no node added to %s", describe().c_str()) ||
        !BZ_CONTRACT(child->parent_ == nullptr, "%s added to %s while a child of %s",
                     child->describe().c_str(), describe().c_str(),
                     child->parent_ != nullptr ? child->parent_->describe().c_str() : "") ||
        !BZ_CONTRACT(!isAncestorOrSelf(child), "%s added to %s, itself or its descendant",
                     child->describe().c_str(), describe().c_str())) {
        return;
    }
    // The list's own reference, given back by detachChild or the destructor.
    child->retain();
    child->parent_ = this;
    child->localZOrder_ = localZOrder;
    child->orderOfArrival_ = nextArrival();
    children_.push_back(child);
    // The child goes to the end of the list whatever its z order; the next sortAllChildren moves
    // it to its place.
    childrenDirty_ = true;
    graphChanged();
    // Comes last, so that the child's handlers find it fully linked. A suspended child stays quiet
    // until wake() lets it enter.
    if (running_ && !child->suspended_) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }
}

// Looks at direct children alone and returns the first match. With duplicate tags the result
// follows the list's present order, which a sort can change.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_) {
        if (child->tag_ == tag) {
            return child;
        }
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : children_) {
        if (child->name_ == name) {
            return child;
        }
    }
    return nullptr;
}

// Direct children win over deeper ones; after that each child's branch is searched to the bottom
// before the next. A match three levels down under the first child is therefore found before one
// two levels down under the second.
Node* Node::findChildByName(const std::string& name) const {
    if (Node* direct = getChildByName(name)) {
        return direct;
    }
    for (Node* child : children_) {
        if (Node* found = child->findChildByName(name)) {
            return found;
        }
    }
    return nullptr;
}

void Node::removeFromParentAndCleanup(bool cleanupToo) {
    if (parent_ != nullptr) {
        parent_->removeChild(this, cleanupToo);
    }
}

void Node::removeChild(Node* child, bool cleanupToo) {
    if (!BZ_CONTRACT(child != nullptr, "no node removed from %s", describe().c_str())) {
        return;
    }
    auto it = std::find(children_.begin(), children_.end(), child);
    if (!BZ_CONTRACT(it != children_.end(), "%s removed from %s, not its parent",
                     child->describe().c_str(), describe().c_str())) {
        return;
    }
    detachChild(child, static_cast<std::size_t>(it - children_.begin()), cleanupToo);
}

// `index` is where the child stood when the caller looked. The exit and cleanup handlers run while
// the child is still linked, so they can reach its parent, but they may also change the list.
void Node::detachChild(Node* child, std::size_t index, bool cleanupToo) {
    if (running_) {
        child->onExit();
    }
    if (cleanupToo) {
        child->cleanup();
    }
    // The child may have been moved by its exit handlers; look it up again.
    if (index >= children_.size() || children_[index] != child) {
        auto it = std::find(children_.begin(), children_.end(), child);
        // A handler has already taken the child out, and that removal gave back the list's
        // reference; releasing here too would be one release too many.
        if (it == children_.end()) {
            return;
        }
        index = static_cast<std::size_t>(it - children_.begin());
    }
    // Erasing keeps the order of the rest, so no new sort is needed.
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    graphChanged();
    child->parent_ = nullptr;
    // Last, because this may be the final reference and destroy the child.
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanupToo) {
    if (Node* child = getChildByTag(tag)) {
        removeChild(child, cleanupToo);
    }
}

void Node::removeChildByName(const std::string& name, bool cleanupToo) {
    if (Node* child = getChildByName(name)) {
        removeChild(child, cleanupToo);
    }
}

// Takes the last child every time, so erasing shifts nothing, and reads the list afresh on every
// turn because exit handlers may change it.
void Node::removeAllChildrenWithCleanup(bool cleanupToo) {
    while (!children_.empty()) {
        detachChild(children_.back(), children_.size() - 1, cleanupToo);
    }
}

void Node::reorderChild(Node* child, int localZOrder) {
    if (!BZ_CONTRACT(
            child != nullptr && child->parent_ == this, "%s reordered in %s, not its parent",
            child != nullptr ? child->describe().c_str() : "no node", describe().c_str())) {
        return;
    }
    child->localZOrder_ = localZOrder;
    // A fresh arrival number puts the child after its siblings of equal z order, even when its own
    // z order did not change.
    child->orderOfArrival_ = nextArrival();
    childrenDirty_ = true;
    graphChanged();
}

void Node::setLocalZOrder(int z) {
    if (parent_ != nullptr) {
        parent_->reorderChild(this, z);
    } else {
        // Without a parent there is nothing to sort; the value is used when the node is added
        // without an explicit z order.
        localZOrder_ = z;
    }
}

void Node::sortAllChildren() {
    if (!childrenDirty_) {
        return;
    }
    // Lower z order first, then earlier arrival. Children given as z 0 arrival 5, z -1 arrival 7
    // and z 0 arrival 6 end up as arrivals 7, 5, 6.
    std::stable_sort(children_.begin(), children_.end(), [](const Node* l, const Node* r) {
        if (l->localZOrder_ != r->localZOrder_) {
            return l->localZOrder_ < r->localZOrder_;
        }
        return l->orderOfArrival_ < r->orderOfArrival_;
    });
    childrenDirty_ = false;
}

// Drops the actions and schedules of the whole branch for good, unlike onExit, which pauses them.
// The children stay attached.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    for (Node* child : children_) {
        child->cleanup();
    }
}

// ---- life on the stage

void Node::onEnter() {
    // Set before the children are visited, so a child added by a handler meanwhile enters through
    // insertChild; the running_ test below then keeps it from entering twice.
    running_ = true;
    actions()->resumeTarget(this);
    scheduler()->resumeTarget(this);
    // A copy, since an entering child may add or remove siblings. The parent_ test skips one that
    // was moved away in the meantime.
    const std::vector<Node*> children = children_;
    for (Node* child : children) {
        if (child->parent_ == this && !child->running_ && !child->suspended_) {
            child->onEnter();
            child->onEnterTransitionDidFinish();
        }
    }
}

// The reverse of onEnter: children leave first, then this node's own work pauses. running_ stays
// true until the end, so the children's handlers still see a running parent.
void Node::onExit() {
    const std::vector<Node*> children = children_;
    for (Node* child : children) {
        if (child->running_) {
            child->onExit();
        }
    }
    actions()->pauseTarget(this);
    scheduler()->pauseTarget(this);
    running_ = false;
}

// ---- geometry

void Node::setPosition(const Vec2& position) {
    if (position == position_) {
        return;  // setting what stands changes nothing, and wakes nothing
    }
    position_ = position;
    transformDirty_ = true;
    changed();
}

void Node::setAnchorPoint(const Vec2& anchor) {
    if (anchor == anchorPoint_) {
        return;
    }
    anchorPoint_ = anchor;
    transformDirty_ = true;
    changed();
}

void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    transformDirty_ = true;
    changed();
}

void Node::setContentSize(const Size& size) {
    if (size == contentSize_) {
        return;
    }
    contentSize_ = size;
    // The pivot is the anchor point in points, so a new size can move the node's origin in its
    // parent.
    transformDirty_ = true;
    changed();
}

void Node::setScale(float scale) {
    setScale(scale, scale);
}

void Node::setScale(float scaleX, float scaleY) {
    if (scaleX == scaleX_ && scaleY == scaleY_) {
        return;
    }
    scaleX_ = scaleX;
    scaleY_ = scaleY;
    transformDirty_ = true;
    changed();
}

void Node::setScaleX(float scale) {
    setScale(scale, scaleY_);
}
void Node::setScaleY(float scale) {
    setScale(scaleX_, scale);
}

// Equal angles on both axes give a plain rotation; the two skew setters below change one axis each
// and so can shear the picture.
void Node::setRotation(float degrees) {
    if (degrees == rotationX_ && degrees == rotationY_) {
        return;
    }
    rotationX_ = rotationY_ = degrees;
    transformDirty_ = true;
    changed();
}

void Node::setRotationSkewX(float degrees) {
    rotationX_ = degrees;
    transformDirty_ = true;
    changed();
}

void Node::setRotationSkewY(float degrees) {
    rotationY_ = degrees;
    transformDirty_ = true;
    changed();
}

// A const method that refills the cache: a setter that alters anything read here must set
// transformDirty_, or the old matrix keeps being returned.
Affine Node::getNodeToParentTransform() const {
    if (!transformDirty_) {
        return transform_;
    }
    // Rotation and scale pivot on the anchor point; the position places the anchor point unless
    // the anchor is ignored, in which case it places the origin and everything pivots there.
    const Vec2 anchor = ignoreAnchor_ ? Vec2{} : getAnchorPointInPoints();
    const float rx = rotationX_ * kDegToRad;
    const float ry = rotationY_ * kDegToRad;
    Affine m;
    // A point maps to (a*x + c*y + tx, b*x + d*y + ty). With rotation 90 and scale 1, (1, 0) turns
    // to (0, -1): positive degrees turn the x axis towards negative y.
    m.a = std::cos(ry) * scaleX_;
    m.b = -std::sin(ry) * scaleX_;
    m.c = std::sin(rx) * scaleY_;
    m.d = std::cos(rx) * scaleY_;
    // Chosen so that the anchor lands exactly on the position. With scale 2, no rotation, anchor
    // (10, 5) and position (100, 50), tx is 80 and ty 40, and the anchor maps to (20 + 80, 10 +
    // 40).
    m.tx = position_.x - (m.a * anchor.x + m.c * anchor.y);
    m.ty = position_.y - (m.b * anchor.x + m.d * anchor.y);
    transform_ = m;
    transformDirty_ = false;
    return transform_;
}

// Parents multiply from the left, so the node's own transform applies first and the root's last.
// The product is worked out anew on every call; the single factors come from their caches.
Affine Node::getNodeToWorldTransform() const {
    Affine m = getNodeToParentTransform();
    for (const Node* p = parent_; p != nullptr; p = p->parent_) {
        m = p->getNodeToParentTransform() * m;
    }
    return m;
}

// The upright box, in the parent's space, around the four transformed corners. A 100 x 20 node
// turned by 90 degrees about its origin at (0, 0) gives x 0, y -100, width 20, height 100.
// Children outside the content size do not count.
Rect Node::getBoundingBox() const {
    const Affine m = getNodeToParentTransform();
    const Vec2 p[4] = {m.apply({0, 0}), m.apply({contentSize_.width, 0}),
                       m.apply({contentSize_.width, contentSize_.height}),
                       m.apply({0, contentSize_.height})};
    float x0 = p[0].x;
    float x1 = p[0].x;
    float y0 = p[0].y;
    float y1 = p[0].y;
    for (const Vec2& q : p) {
        x0 = std::min(x0, q.x);
        x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

// The same point measured from the anchor point instead of the node's origin;
// convertToWorldSpaceAR adds the anchor back before converting.
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertTouchToNodeSpace(const Touch* touch) const {
    return touch == nullptr ? Vec2{} : convertToNodeSpace(touch->getLocation());
}

// ---- looks

void Node::setVisible(bool visible) {
    if (visible != visible_) {
        visible_ = visible;
        // Counted for a node off the stage too. The check below climbs the parents, so it is
        // skipped when a redraw is already pending.
        ++graphRevision_;
        // Shown or hidden, the change is seen when the parent is.
        if (!Redraw::isPending() && running_ && shownFrom(parent_)) {
            Redraw::mark();
        }
    }
}

// The climb ends at the first parent that does not cascade, so nothing above it counts either.
// Division truncates at every step: 128 under a parent of 128 gives 128 * 128 / 255 = 64.
std::uint8_t Node::getDisplayedOpacity() const {
    unsigned value = opacity_;
    for (const Node* p = parent_; p != nullptr && p->cascadeOpacity_; p = p->parent_) {
        value = value * p->opacity_ / 255;
    }
    return static_cast<std::uint8_t>(value);
}

// Works like the opacity, channel by channel, but follows its own cascade flag.
Color3B Node::getDisplayedColor() const {
    unsigned r = color_.r;
    unsigned g = color_.g;
    unsigned b = color_.b;
    for (const Node* p = parent_; p != nullptr && p->cascadeColor_; p = p->parent_) {
        r = r * p->color_.r / 255;
        g = g * p->color_.g / 255;
        b = b * p->color_.b / 255;
    }
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
            static_cast<std::uint8_t>(b)};
}

void Node::setUserObject(Ref* object) {
    // Retained before the old one is released, so setting the same object again cannot destroy it
    // in between.
    if (object != nullptr) {
        object->retain();
    }
    if (userObject_ != nullptr) {
        userObject_->release();
    }
    userObject_ = object;
}

// ---- actions

Action* Node::runAction(Action* action) {
    if (!BZ_CONTRACT(action != nullptr, "no action run on %s", describe().c_str())) {
        return nullptr;
    }
    // Added paused while the node is off the stage; onEnter resumes it.
    actions()->addAction(action, this, !running_);
    return action;
}

void Node::stopAllActions() {
    actions()->removeAllActionsFromTarget(this);
}
void Node::stopAction(Action* action) {
    actions()->removeAction(action);
}
void Node::stopActionByTag(int tag) {
    actions()->removeActionByTag(tag, this);
}
void Node::stopAllActionsByTag(int tag) {
    actions()->removeAllActionsByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    return actions()->getActionByTag(tag, this);
}
std::size_t Node::getNumberOfRunningActions() const {
    return actions()->getNumberOfRunningActionsInTarget(this);
}

// ---- schedules

void Node::schedule(std::function<void(float)> callback, const std::string& key) {
    schedule(std::move(callback), 0.0f, Scheduler::kRepeatForever, 0.0f, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    schedule(std::move(callback), interval, Scheduler::kRepeatForever, 0.0f, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, unsigned repeat,
                    float delay, const std::string& key) {
    // A node off the stage may schedule at any time: the callback is held paused until onEnter
    // resumes this target.
    scheduler()->schedule(std::move(callback), this, interval, repeat, delay, !running_, key);
    if (!running_) {
        scheduler()->pauseTarget(this);
    }
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    schedule(std::move(callback), 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    scheduler()->unschedule(key, this);
}
void Node::unscheduleAllCallbacks() {
    scheduler()->unscheduleAllForTarget(this);
}
bool Node::isScheduled(const std::string& key) const {
    return scheduler()->isScheduled(key, this);
}

// The key must match the one in unscheduleUpdate. Capturing `this` is sound because the destructor
// removes the node's schedules.
void Node::scheduleUpdate() {
    schedule([this](float dt) { update(dt); }, "Node::update");
}

void Node::unscheduleUpdate() {
    unschedule("Node::update");
}

// Touches this node's own actions and schedules, not its children's, and leaves running_ alone. A
// later onEnter undoes it.
void Node::pause() {
    actions()->pauseTarget(this);
    scheduler()->pauseTarget(this);
}

void Node::resume() {
    actions()->resumeTarget(this);
    scheduler()->resumeTarget(this);
}

void Node::suspend() {
    if (suspended_) {
        return;
    }
    // Set before onExit and kept afterwards, so neither a parent's onEnter nor insertChild brings
    // the branch back before wake().
    suspended_ = true;
    if (running_) {
        onExit();
    }
}

void Node::wake() {
    if (!suspended_) {
        return;
    }
    suspended_ = false;
    // Under a parent that is not running, clearing the flag is enough: the node enters with its
    // parent, without a replay. Otherwise the missed frames are replayed first, before onEnter
    // resumes normal running.
    if (parent_ != nullptr && parent_->running_) {
        catchUp();
        onEnter();
        onEnterTransitionDidFinish();
    }
}

void Node::catchUp() {
    // Filled breadth first, parents before children. The outer loop goes by index because the list
    // grows under it, and push_back may move its storage.
    std::vector<Node*> nodes{this};
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        for (Node* child : nodes[i]->children_) {
            nodes.push_back(child);
        }
    }
    // Replayed callbacks may remove nodes from the tree; the extra references keep the whole list
    // valid to the end.
    for (Node* node : nodes) {
        node->retain();
    }
    Scheduler* schedules = scheduler();
    ActionManager* running = actions();
    // The two managers count frames separately, so missed frames are worked out for each of them.
    const std::uint64_t scheduleNow = schedules->getFrames();
    const std::uint64_t actionNow = running->getFrames();
    // Woken from a schedule, the frame in progress has run its schedules but not yet its
    // actions: they are one frame behind.
    const std::uint64_t behind = schedules->isUpdating() ? 1 : 0;
    // The director's number of the latest frame that ran: paced motions move on its frames.
    Director* director = Director::getInstance();
    const unsigned long long latest = director->getTotalFrames() + behind;
    // Both ends count: missed since frame 10 with 12 as the latest makes 3 frames. A `since` of 0
    // means none were missed, and beyond kMaxCatchUpFrames the oldest frames are dropped.
    auto missedOf = [](std::uint64_t since, std::uint64_t now) -> std::uint64_t {
        return since != 0 && since <= now
                   ? std::min<std::uint64_t>(now - since + 1, kMaxCatchUpFrames)
                   : 0;
    };
    // A node replays all its missed frames before the next node starts, so the branch is not
    // replayed frame by frame as a whole.
    for (Node* node : nodes) {
        const std::uint64_t scheduleMissed = missedOf(schedules->missedSince(node), scheduleNow);
        const std::uint64_t actionMissed = missedOf(running->missedSince(node), actionNow);
        // Frames are counted back from now: `ago` 1 is the latest frame that ran (at least its
        // schedules). These give each manager's number of that frame, or 0 when it missed none.
        auto scheduleFrame = [&](std::uint64_t ago) -> std::uint64_t {
            return ago >= 1 && ago <= scheduleMissed ? scheduleNow - ago + 1 : 0;
        };
        // Shifted by `behind`. With actionNow 50 and behind 1, `ago` 1 gives 0, as the actions of
        // that frame are still to run, and `ago` 2 gives 50.
        auto actionFrame = [&](std::uint64_t ago) -> std::uint64_t {
            return ago > behind && ago - behind <= actionMissed ? actionNow - (ago - behind) + 1
                                                                : 0;
        };
        // The longer of the two managers' times for a frame; it measures how much a coarse step
        // may take in.
        auto deltaOf = [&](std::uint64_t ago) {
            const std::uint64_t s = scheduleFrame(ago);
            const std::uint64_t a = actionFrame(ago);
            return std::max(s != 0 ? schedules->frameDelta(s) : 0.0f,
                            a != 0 ? running->frameDelta(a) : 0.0f);
        };
        // One step covers the frames from `oldest` down to `newest` and runs as `newest`: the
        // schedules, then the actions, as in a frame.
        auto step = [&](std::uint64_t oldest, std::uint64_t newest) {
            float scheduleDt = 0;
            float actionDt = 0;
            // `newest` must be at least 1: the counter is unsigned, so with 0 it would wrap and
            // the loop would never end. Both callers keep to this.
            for (std::uint64_t ago = oldest; ago >= newest; --ago) {
                if (const std::uint64_t s = scheduleFrame(ago)) {
                    scheduleDt += schedules->frameDelta(s);
                }
                if (const std::uint64_t a = actionFrame(ago)) {
                    actionDt += running->frameDelta(a);
                }
            }
            // The replayed frame's number as the director counts: with latest 200, `newest` 1 is
            // frame 200 and `newest` 3 is frame 198. The 0 set afterwards ends the replay.
            director->setReplayFrame(latest + 1 - newest);
            if (const std::uint64_t s = scheduleFrame(newest)) {
                schedules->replayFrame(node, s, scheduleDt);
            }
            if (const std::uint64_t a = actionFrame(newest)) {
                running->replayFrame(node, a, actionDt);
            }
            director->setReplayFrame(0);
        };
        // `behind` is added because the actions' frames lie that much further back: with 3 missed
        // by both and behind 1, the count starts at 4, the oldest action frame.
        std::uint64_t ago = std::max(scheduleMissed, actionMissed + behind);
        // The oldest part in coarse steps, the latest frames one by one.
        while (ago > kExactCatchUpFrames) {
            std::uint64_t newest = ago;
            float seconds = deltaOf(ago);
            // Takes in newer frames while their summed time fits the limit, and stops short of the
            // exact part. If three frames fit, a start at kExactCatchUpFrames + 5 makes one step
            // down to + 3 and goes on at + 2. A single frame longer than the limit still makes a
            // step of its own.
            while (newest > kExactCatchUpFrames + 1 &&
                   seconds + deltaOf(newest - 1) <= kCoarseCatchUpSeconds) {
                seconds += deltaOf(newest - 1);
                --newest;
            }
            step(ago, newest);
            ago = newest - 1;
        }
        for (; ago > 0; --ago) {
            step(ago, ago);
        }
    }
    for (Node* node : nodes) {
        node->release();
    }
}

// ---- drawing

DrawState Node::childState(const DrawState& parent) const {
    // `parent` holds what the parent hands down: its displayed opacity and colour when it
    // cascades them, full opacity and white when it does not.
    DrawState state;
    state.transform = parent.transform * getNodeToParentTransform();
    state.opacity = static_cast<std::uint8_t>(opacity_ * parent.opacity / 255);
    state.color = {static_cast<std::uint8_t>(color_.r * parent.color.r / 255),
                   static_cast<std::uint8_t>(color_.g * parent.color.g / 255),
                   static_cast<std::uint8_t>(color_.b * parent.color.b / 255)};
    // Taken from this node alone: the parent's grey is not handed down here.
    state.grey = greyed_;
    return state;
}

// Called twice by visit: with `before` true for children of negative z order, which lie under the
// node's own drawing, then for the others. The list is walked directly, so a child's visit must
// not add or remove siblings.
void Node::visitChildren(Renderer& renderer, const DrawState& self, bool before) {
    // A node that does not cascade hands down 255 or white, which also cuts off what came from
    // further up, in step with getDisplayedOpacity and getDisplayedColor.
    DrawState down = self;
    if (!cascadeOpacity_) {
        down.opacity = 255;
    }
    if (!cascadeColor_) {
        down.color = Color3B::white();
    }
    for (Node* child : children_) {
        const bool negative = child->localZOrder_ < 0;
        if (negative == before) {
            child->visit(renderer, down);
        }
    }
}

// A hidden node skips its whole branch. Sorting comes before both passes, so each draws its
// children in z order.
void Node::visit(Renderer& renderer, const DrawState& parent) {
    if (!visible_) {
        return;
    }
    sortAllChildren();
    const DrawState self = childState(parent);
    visitChildren(renderer, self, true);
    draw(renderer, self);
    visitChildren(renderer, self, false);
}

// Follows the same order as visit: negative children, the node itself, then the rest. With
// `shownOnly` a hidden node takes its branch out of the walk. `fn` must not change the child
// lists, which are being walked when it is called.
void Node::walkInDrawOrder(const std::function<void(Node*)>& fn, bool shownOnly) {
    if (shownOnly && !visible_) {
        return;
    }
    sortAllChildren();
    for (Node* child : children_) {
        if (child->localZOrder_ < 0) {
            child->walkInDrawOrder(fn, shownOnly);
        }
    }
    fn(this);
    for (Node* child : children_) {
        if (child->localZOrder_ >= 0) {
            child->walkInDrawOrder(fn, shownOnly);
        }
    }
}

// ---- scene and layers

Scene* Scene::create() {
    auto* scene = new Scene();
    scene->init();
    scene->autorelease();
    return scene;
}

bool Scene::init() {
    // Position places the lower corner at the origin of the node's space, so at (0, 0) the scene
    // spans the window size from there. The middle anchor has no effect on the transform while it
    // is ignored.
    ignoreAnchor_ = true;
    anchorPoint_ = {0.5f, 0.5f};
    setContentSize(Stage::getInstance()->getWinSize());
    return true;
}

Layer* Layer::create() {
    auto* layer = new Layer();
    layer->init();
    layer->autorelease();
    return layer;
}

bool Layer::init() {
    ignoreAnchor_ = true;
    anchorPoint_ = {0.5f, 0.5f};
    setContentSize(Stage::getInstance()->getWinSize());
    return true;
}

LayerColor* LayerColor::create(const Color4B& color) {
    const Size size = Stage::getInstance()->getWinSize();
    return create(color, size.width, size.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    layer->initWithColor(color, width, height);
    layer->autorelease();
    return layer;
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Gives the layer its anchor settings and the window size; the size is replaced below by the
    // one asked for.
    Layer::init();
    color_ = {color.r, color.g, color.b};
    opacity_ = color.a;
    // The alpha is the fill's: a dimming layer does not fade what sits on it.
    cascadeOpacity_ = false;
    setContentSize({width, height});
    return true;
}

void LayerColor::draw(Renderer& renderer, const DrawState& state) {
    Color3B c = state.color;
    if (state.grey) {
        // Weights the channels by luma and truncates: (200, 100, 50) gives 59.8 + 58.7 + 5.7, so
        // 124. The colour was already combined with the parent's, so the tint is greyed too.
        const auto g = static_cast<std::uint8_t>(0.299f * c.r + 0.587f * c.g + 0.114f * c.b);
        c = {g, g, g};
    }
    renderer.fillRect(getContentRect(), state.transform, {c.r, c.g, c.b, state.opacity});
}

}  // namespace engine
