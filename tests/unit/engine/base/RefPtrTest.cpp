// The typed reference holder: each holder owns one reference, and the object goes when the
// last one (and the creator's) lets go.

#include <gtest/gtest.h>

#include <utility>

#include "engine/base/Ref.h"
#include "engine/base/RefPtr.h"

namespace {

struct Counted : engine::Ref {
    explicit Counted(int* gone) : gone_(gone) {}
    ~Counted() override { ++*gone_; }
    int* gone_;
};

TEST(RefPtr, HoldersOwnOneReferenceEach) {
    int gone = 0;
    auto* object = new Counted(&gone);  // the creator's reference
    {
        engine::RefPtr<Counted> held(object);
        EXPECT_EQ(object->getReferenceCount(), 2u);
        engine::RefPtr<Counted> copy = held;
        EXPECT_EQ(object->getReferenceCount(), 3u);
        engine::RefPtr<Counted> moved = std::move(copy);
        EXPECT_EQ(object->getReferenceCount(), 3u);
        EXPECT_EQ(copy.get(), nullptr);
        held.reset(object);  // the same object again: kept
        EXPECT_EQ(object->getReferenceCount(), 3u);
        moved = held;
        EXPECT_EQ(object->getReferenceCount(), 3u);
    }
    EXPECT_EQ(object->getReferenceCount(), 1u);
    EXPECT_EQ(gone, 0);
    {
        engine::RefPtr<Counted> last(object);
        object->release();  // the creator lets go; the holder keeps it
        EXPECT_EQ(gone, 0);
        last.reset();
        EXPECT_EQ(gone, 1);
        EXPECT_EQ(last.get(), nullptr);
    }
}

TEST(RefPtr, ReleaseLaterLetsGoWhenThePoolDrains) {
    int gone = 0;
    auto* object = new Counted(&gone);
    engine::RefPtr<Counted> held(object);
    object->release();
    held.releaseLater();
    EXPECT_EQ(held.get(), nullptr);
    EXPECT_EQ(gone, 0) << "alive to the end of the frame";
    engine::AutoreleasePool::getInstance()->clear();
    EXPECT_EQ(gone, 1);
}

}  // namespace
