#pragma once

#include <utility>

#include "engine/base/Ref.h"

namespace engine {

// A typed holder of one reference to a Ref: it retains what it is given and releases it when
// it lets go (reset, assignment, destruction), so a member or a captured object that must
// outlive the frame's pool never pairs retain() and release() by hand. Copies hold references
// of their own; moves hand theirs over.
template <class T>
class RefPtr {
  public:
    RefPtr() = default;
    explicit RefPtr(T* object) : object_(object) {
        if (object_ != nullptr) {
            object_->retain();
        }
    }
    RefPtr(const RefPtr& other) : RefPtr(other.get()) {}
    RefPtr(RefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    RefPtr& operator=(RefPtr other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    // Holds `object` from now on (null: nothing).
    RefPtr& operator=(T* object) {
        reset(object);
        return *this;
    }
    ~RefPtr() {
        if (object_ != nullptr) {
            object_->release();
        }
    }

    // Holds `object` instead (null: nothing); the old one is released after the new one is
    // retained, so resetting to what is held keeps it.
    void reset(T* object = nullptr) {
        if (object != nullptr) {
            object->retain();
        }
        Ref* old = std::exchange(object_, object);
        if (old != nullptr) {
            old->release();
        }
    }
    // Lets go of the reference at the end of the frame (the autorelease pool), for an object
    // that may be in the middle of its own call (a listener removed from inside its handler).
    void releaseLater() {
        if (Ref* object = std::exchange(object_, nullptr)) {
            object->autorelease();
        }
    }

    // Whether nothing is held (also where the type is only declared).
    bool empty() const { return object_ == nullptr; }
    T* get() const { return static_cast<T*>(object_); }
    // Reads as the object it holds, so a holder stands where the plain pointer stood.
    operator T*() const { return get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

  private:
    // Kept as the base so that a holder of a type only declared (a member of a header) can be
    // made and destroyed there; the type is needed only where the object is reached.
    Ref* object_ = nullptr;
};

// Keeps `object` alive to the end of the frame, for one that may be closed or taken off its
// parent inside its own call: one more reference, handed to the autorelease pool.
inline void keepToFrameEnd(Ref* object) {
    if (object != nullptr) {
        object->retain();
        object->autorelease();
    }
}

}  // namespace engine
