#pragma once

#include <cstddef>
#include <vector>

namespace engine {

// Intrusive reference count. A new object holds one reference owned by its creator;
// autorelease() hands that reference to the current pool, which drops it once per frame.
class Ref {
  public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();  // deletes the object when the count reaches zero
    Ref* autorelease();
    unsigned getReferenceCount() const { return referenceCount_; }

  protected:
    Ref() = default;

  private:
    unsigned referenceCount_ = 1;
};

// Holds objects whose release is deferred to the end of the current frame.
class AutoreleasePool {
  public:
    static AutoreleasePool* getInstance();

    void addObject(Ref* object);
    // Releases every pooled object once; objects added while draining wait for the next drain.
    void clear();
    bool contains(const Ref* object) const;
    std::size_t size() const { return objects_.size(); }

  private:
    std::vector<Ref*> objects_;
};

}  // namespace engine
