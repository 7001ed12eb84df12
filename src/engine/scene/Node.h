#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Redraw.h"
#include "engine/base/Ref.h"
#include "engine/scene/Geometry.h"

namespace engine {

class Action;
class Renderer;
class Texture;
class Touch;

// What a parent hands its children while drawing.
struct DrawState {
    Affine transform;            // node to design space
    std::uint8_t opacity = 255;  // the parent's displayed opacity
    Color3B color;               // the parent's displayed colour
    bool grey = false;           // drawn as a grey copy
};

// The scene-graph node: a transform (position, anchor, size, scale, rotation and skew), a
// visibility, an opacity that cascades to the children, a tint, and children ordered by their
// local z-order and, among equals, by the order they arrived. Nodes own their children (retained)
// and are created autoreleased by their create() functions.
class Node : public Ref {
  public:
    static Node* create();
    ~Node() override;
    virtual bool init() { return true; }

    // --- hierarchy
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getParent() const { return parent_; }
    const std::vector<Node*>& getChildren() const { return children_; }
    std::size_t getChildrenCount() const { return children_.size(); }
    virtual Node* getChildByTag(int tag) const;
    virtual Node* getChildByName(const std::string& name) const;
    // Depth-first search of the whole subtree (children before grandchildren of later children).
    Node* findChildByName(const std::string& name) const;
    // Removal with cleanup stops the node's actions and schedules (and its subtree's).
    virtual void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    // A null node or one that is not a child is a misuse (BZ_CONTRACT), refused.
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // A node joins one parent at a time, never itself nor one of its ancestors; a broken rule is
    // reported as a misuse and the call refused. Reordering asks for one of this node's children.
    void reorderChild(Node* child, int localZOrder);
    // Children in drawing order (z-order, then arrival).
    void sortAllChildren();
    // Stops actions and schedules of this node and its subtree.
    virtual void cleanup();

    // --- life on the stage
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish() {}
    virtual void onExit();
    bool isRunning() const { return running_; }

    // --- geometry
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2{x, y}); }
    const Vec2& getPosition() const { return position_; }
    void setPositionX(float x) { setPosition(Vec2{x, position_.y}); }
    void setPositionY(float y) { setPosition(Vec2{position_.x, y}); }
    float getPositionX() const { return position_.x; }
    float getPositionY() const { return position_.y; }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return anchorPoint_; }
    Vec2 getAnchorPointInPoints() const {
        return {anchorPoint_.x * contentSize_.width, anchorPoint_.y * contentSize_.height};
    }
    // When ignored, the position places the node's origin (its bottom-left corner).
    void setIgnoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return ignoreAnchor_; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return contentSize_; }
    void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    void setScaleX(float scale);
    void setScaleY(float scale);
    float getScale() const { return scaleX_; }
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    // Degrees, clockwise.
    void setRotation(float degrees);
    float getRotation() const { return rotationX_; }
    void setRotationSkewX(float degrees);
    void setRotationSkewY(float degrees);
    float getRotationSkewX() const { return rotationX_; }
    float getRotationSkewY() const { return rotationY_; }
    // The node's rectangle in its parent's space (axis-aligned bounds of the transformed box).
    Rect getBoundingBox() const;

    // --- transforms
    Affine getNodeToParentTransform() const;
    Affine getNodeToWorldTransform() const;
    Affine getWorldToNodeTransform() const { return getNodeToWorldTransform().inverse(); }
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // The same, measured from the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertTouchToNodeSpace(const Touch* touch) const;

    // --- looks
    virtual void setVisible(bool visible);
    bool isVisible() const { return visible_; }
    virtual void setOpacity(std::uint8_t opacity) {
        if (opacity != opacity_) {
            opacity_ = opacity;
            changed();
        }
    }
    std::uint8_t getOpacity() const { return opacity_; }
    // The opacity it is drawn with: its own times that of each ancestor that cascades its
    // opacity to its children (nodes do by default; colour layers do not).
    std::uint8_t getDisplayedOpacity() const;
    void setCascadeOpacityEnabled(bool enabled) {
        cascadeOpacity_ = enabled;
        changed();
    }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    virtual void setColor(const Color3B& color) {
        if (!(color == color_)) {
            color_ = color;
            changed();
        }
    }
    const Color3B& getColor() const { return color_; }
    // Tints pass to the children only from ancestors that cascade their colour (off by default).
    Color3B getDisplayedColor() const;
    void setCascadeColorEnabled(bool enabled) {
        cascadeColor_ = enabled;
        changed();
    }
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    // Draws this node's own pictures in grey (luma weights 0.299, 0.587, 0.114, alpha kept).
    virtual void setGreyed(bool grey) {
        greyed_ = grey;
        changed();
    }
    bool isGreyed() const { return greyed_; }

    // --- identity
    void setLocalZOrder(int z);
    int getLocalZOrder() const { return localZOrder_; }
    void setTag(int tag) { tag_ = tag; }
    int getTag() const { return tag_; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& getName() const { return name_; }
    // The node as a log line names it: its class, then its name and tag when it has them.
    std::string describe() const;
    void setUserData(void* data) { userData_ = data; }
    void* getUserData() const { return userData_; }
    // A retained object kept for the caller.
    void setUserObject(Ref* object);
    Ref* getUserObject() const { return userObject_; }
    unsigned getOrderOfArrival() const { return orderOfArrival_; }

    // --- actions
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t getNumberOfRunningActions() const;

    // --- schedules (run only while the node is on the running scene)
    void schedule(std::function<void(float)> callback, const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                  const std::string& key);
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks();
    bool isScheduled(const std::string& key) const;
    // Calls update(dt) every frame.
    void scheduleUpdate();
    void unscheduleUpdate();
    virtual void update(float /*dt*/) {}
    // Pauses this node's actions and schedules.
    void pause();
    void resume();

    // Parts of a scene out of view stand still. A suspended node and everything under it run
    // no action and no schedule, as if off the stage, though they stay in the tree (the owner
    // hides them); nodes added under it wait too, and cost a frame nothing. wake() catches the
    // subtree up before it runs again: each node's parked schedules and actions are run
    // through the frames they missed, with those frames' deltas, its schedules before its
    // actions as in a frame, so it shows what it would have shown had it never stopped. The
    // last kExactCatchUpFrames missed frames are replayed one by one, older ones in steps of
    // up to kCoarseCatchUpSeconds, and no more than kMaxCatchUpFrames in all (ten minutes at
    // 60 frames a second: what moves on a tower repeats well within that).
    void suspend();
    void wake();
    bool isSuspended() const { return suspended_; }
    static constexpr std::uint64_t kExactCatchUpFrames = 1800;
    static constexpr float kCoarseCatchUpSeconds = 0.25f;
    static constexpr std::uint64_t kMaxCatchUpFrames = 36000;

    // --- drawing
    virtual void visit(Renderer& renderer, const DrawState& parent);
    // Draws the node itself; `state` holds its own transform, displayed opacity and colour.
    virtual void draw(Renderer& /*renderer*/, const DrawState& /*state*/) {}
    // The node's own content rectangle in node space (what draw() covers).
    Rect getContentRect() const { return {0, 0, contentSize_.width, contentSize_.height}; }

    // Walks the subtree in drawing order (used by the touch dispatcher's scene-graph priority).
    // `fn` must leave the graph as it is. With `shownOnly`, hidden subtrees are skipped.
    void walkInDrawOrder(const std::function<void(Node*)>& fn, bool shownOnly = false);

    // Counts changes of the graph's shape anywhere: children added, removed or reordered, nodes
    // shown or hidden. Whoever keeps work derived from the graph (the touch dispatcher's order)
    // redoes it when the count has moved.
    static unsigned long long getGraphRevision() { return graphRevision_; }

  protected:
    Node();
    void graphChanged() {
        ++graphRevision_;
        changed();
    }
    // Marks the stage for a redraw when this node is shown on the running scene (it and every
    // ancestor visible); what nobody can see does not wake the frame loop.
    void changed() const {
        if (!Redraw::isPending() && running_ && shownFrom(this)) {
            Redraw::mark();
        }
    }
    static bool shownFrom(const Node* node) {
        for (; node != nullptr; node = node->parent_) {
            if (!node->visible_) {
                return false;
            }
        }
        return true;
    }
    static inline unsigned long long graphRevision_ = 0;
    DrawState childState(const DrawState& parent) const;
    void visitChildren(Renderer& renderer, const DrawState& self, bool before);
    void insertChild(Node* child, int localZOrder);
    bool isAncestorOrSelf(const Node* node) const;
    void detachChild(Node* child, std::size_t index, bool cleanup);
    void catchUp();

    Node* parent_ = nullptr;
    std::vector<Node*> children_;
    bool childrenDirty_ = false;
    bool running_ = false;
    bool suspended_ = false;

    Vec2 position_;
    Vec2 anchorPoint_;
    Size contentSize_;
    float scaleX_ = 1;
    float scaleY_ = 1;
    float rotationX_ = 0;
    float rotationY_ = 0;
    bool ignoreAnchor_ = false;
    mutable bool transformDirty_ = true;
    mutable Affine transform_;

    bool visible_ = true;
    std::uint8_t opacity_ = 255;
    Color3B color_;
    bool cascadeOpacity_ = true;
    bool cascadeColor_ = false;
    bool greyed_ = false;

    int localZOrder_ = 0;
    unsigned orderOfArrival_ = 0;
    int tag_ = -1;
    std::string name_;
    void* userData_ = nullptr;
    Ref* userObject_ = nullptr;
};

// A node that draws nothing but its children, with scenes' own defaults.
class Scene : public Node {
  public:
    static Scene* create();
    bool init() override;

  protected:
    Scene() = default;
};

// A full-screen container: the size of the visible area, positioned by its corner.
class Layer : public Node {
  public:
    static Layer* create();
    bool init() override;

  protected:
    Layer() = default;
};

// A layer filled with one colour.
class LayerColor : public Layer {
  public:
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);
    void draw(Renderer& renderer, const DrawState& state) override;

  protected:
    LayerColor() = default;
};

}  // namespace engine
