/*
 * Checks how the notification hub subscribes, filters, orders and removes observers, and what
 * happens when callbacks change the lists during a delivery. Each status enum has a channel of its
 * own, in which an observer is registered under a status value with an identity pointer, a
 * priority and an optional sender filter. A post runs the matching callbacks before it returns, so
 * the tests can compare the recorded names right after it. Since a callback may post, subscribe or
 * remove, several tests also count the nodes left in a list to see when removed ones are freed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/NotificationManager.h"

namespace {

// The hub is one instance for the whole process, so it is reset before each test, against
// leftovers, and after it, because the callbacks refer to the fixture and to locals of the test
// body that are about to go.
class NotificationTest : public ::testing::Test {
  protected:
    void SetUp() override { hub()->reset(); }
    void TearDown() override { hub()->reset(); }

    static NotificationManager* hub() { return NotificationManager::getInstance(); }

    // Subscribes an observer that records its name when called.
    void listen(UserStatus status, const std::string& name, unsigned priority,
                void* sender = nullptr) {
        // The name is captured by value, as the parameter does not outlive the call. The first use
        // of a name creates its tag and later uses find the same one, so listening twice under one
        // name registers the same observer. The cast lets the tests use priorities outside the
        // named levels.
        hub()->addObserver(
            status, [this, name](UserStatus const&, void*, void*) { calls.push_back(name); },
            &tags[name], sender, static_cast<PriorityLevels>(priority));
    }
    void* tag(const std::string& name) { return &tags[name]; }

    std::vector<std::string> calls;
    std::map<std::string, int> tags;  // stable addresses standing for observers
};

TEST_F(NotificationTest, DeliversByDescendingPriorityThenSubscriptionOrder) {
    struct Case {
        const char* label;
        std::vector<std::pair<std::string, unsigned>> subscriptions;
        std::vector<std::string> expected;
    };
    // In the mixed case the two fives come first as b, e, then the threes as a, c, then d. In the
    // last case 0x80000000 has the top bit set: compared as signed it would be negative and fall
    // behind 0, whereas unsigned it goes before it.
    const Case cases[] = {
        {"equal priorities keep subscription order",
         {{"a", 3}, {"b", 3}, {"c", 3}},
         {"a", "b", "c"}},
        {"a later higher priority goes first", {{"a", 3}, {"b", 3}, {"c", 5}}, {"c", "a", "b"}},
        {"a later lower priority goes last", {{"a", 3}, {"b", 1}, {"c", 3}}, {"a", "c", "b"}},
        {"mixed", {{"a", 3}, {"b", 5}, {"c", 3}, {"d", 1}, {"e", 5}}, {"b", "e", "a", "c", "d"}},
        {"unsigned comparison",
         {{"a", 0}, {"b", 0xFFFFFFFFu}, {"c", 0x80000000u}},
         {"b", "c", "a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        hub()->reset();
        calls.clear();
        for (const auto& [name, priority] : c.subscriptions) {
            listen(UserStatus::CoinChanged, name, priority);
        }
        hub()->post(UserStatus::CoinChanged, nullptr, nullptr);
        EXPECT_EQ(calls, c.expected);
    }
}

TEST_F(NotificationTest, DeliversOnlyTheValuePostedAndHonoursTheSenderFilter) {
    int senderA = 0;
    int senderB = 0;
    listen(UserStatus::CoinChanged, "any", 3);
    listen(UserStatus::CoinChanged, "onlyA", 3, &senderA);
    listen(UserStatus::DiamondChanged, "diamond", 3);

    struct Case {
        void* sender;
        std::vector<std::string> expected;
    };
    // An observer without a filter hears all three posts. One with a filter needs exactly its
    // sender, so a post with a null sender does not reach "onlyA" either. "diamond" is missing
    // from each list because only CoinChanged is posted.
    const Case cases[] = {
        {&senderA, {"any", "onlyA"}},
        {&senderB, {"any"}},
        {nullptr, {"any"}},
    };
    for (const Case& c : cases) {
        calls.clear();
        hub()->post(UserStatus::CoinChanged, c.sender, nullptr);
        EXPECT_EQ(calls, c.expected);
    }
    // A status nobody listens to, on a channel nobody has touched, is a no-op.
    hub()->post(OrderStatus::OrderReady, nullptr, nullptr);
}

TEST_F(NotificationTest, PassesStatusSenderAndPayloadThrough) {
    int account = 0;
    UserStatus seenStatus{};
    void* seenSender = nullptr;
    long long seenChange = 0;
    hub()->addObserver(
        UserStatus::CoinChanged,
        [&](UserStatus const& status, void* sender, void* payload) {
            seenStatus = status;
            seenSender = sender;
            // The payload travels as a pointer-sized word and is turned back into the type the
            // status table gives for CoinChanged. The negative amount shows that the sign
            // survives.
            seenChange = fromNotificationWord<StatusPayload<UserStatus::CoinChanged>>(payload);
        },
        this, nullptr, PriorityLevel3);
    hub()->post(UserStatus::CoinChanged, &account, toNotificationWord(-1250LL));
    EXPECT_EQ(seenStatus, UserStatus::CoinChanged);
    EXPECT_EQ(seenSender, &account);
    EXPECT_EQ(seenChange, -1250);
}

// Removal is a mark: the walk in progress skips marked nodes and the next delivery frees them.
TEST_F(NotificationTest, RemovalInsideACallback) {
    struct Case {
        const char* label;
        std::string remover;  // whose callback removes
        std::string removed;  // which observer it removes
        std::vector<std::string> firstPost;
        std::vector<std::string> secondPost;
        std::size_t nodesAfterFirst;  // a removed node the walk had still to pass is freed by it
    };
    // The count after the first post depends on where the walk stood when the node was marked.
    // Removing c from a marks a node still ahead, which the walk frees on reaching it, leaving 2.
    // A node that is running its own callback, or that has been passed already, stays linked until
    // the next post, leaving 3.
    const Case cases[] = {
        {"itself", "b", "b", {"a", "b", "c"}, {"a", "c"}, 3},
        {"a later observer", "a", "c", {"a", "b"}, {"a", "b"}, 2},
        {"an earlier observer", "c", "a", {"a", "b", "c"}, {"b", "c"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        hub()->reset();
        for (const std::string name : {"a", "b", "c"}) {
            // Subscribes directly, since the callback has to remove as well as record. It copies
            // the case and the name, so it does not depend on the loop variables.
            hub()->addObserver(
                UserStatus::CoinChanged,
                [this, name, c](UserStatus const&, void*, void*) {
                    calls.push_back(name);
                    if (name == c.remover) {
                        hub()->removeObserver(tag(c.removed));
                    }
                },
                tag(name), nullptr, PriorityLevel3);
        }
        // Fetched anew for each case, because the reset above discards the channels and a pointer
        // from the previous case would dangle.
        auto* channel = hub()->getChannel<UserStatus>();
        calls.clear();
        hub()->post(UserStatus::CoinChanged, nullptr, nullptr);
        EXPECT_EQ(calls, c.firstPost);
        EXPECT_EQ(channel->nodeCount(UserStatus::CoinChanged), c.nodesAfterFirst);
        calls.clear();
        hub()->post(UserStatus::CoinChanged, nullptr, nullptr);
        EXPECT_EQ(calls, c.secondPost);
        EXPECT_EQ(channel->nodeCount(UserStatus::CoinChanged), 2u) << "freed by the next post";
    }
}

TEST_F(NotificationTest, RemovalByStatusLeavesTheObserversOtherStatusesActive) {
    listen(UserStatus::CoinChanged, "x", 3);
    listen(UserStatus::DiamondChanged, "x", 3);
    listen(UserStatus::GoodsChanged, "x", 3);
    // The channel's removal takes a status and affects that list alone; the hub's removeObserver,
    // given just the observer, clears it everywhere. The three subscriptions share one tag, so two
    // deliveries must remain.
    hub()->getChannel<UserStatus>()->removeObserver(UserStatus::CoinChanged, tag("x"));
    for (UserStatus s :
         {UserStatus::CoinChanged, UserStatus::DiamondChanged, UserStatus::GoodsChanged}) {
        hub()->post(s, nullptr, nullptr);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"x", "x"}));
}

// The same address is registered in two channels and one call has to remove both. The subscription
// under this stays and accounts for the single count.
TEST_F(NotificationTest, RemoveObserverReachesEveryChannel) {
    int observer = 0;
    int count = 0;
    auto countUser = [&count](UserStatus const&, void*, void*) { ++count; };
    auto countFloor = [&count](FloorStatus const&, void*, void*) { ++count; };
    hub()->addObserver(UserStatus::CoinChanged, countUser, &observer, nullptr, PriorityLevel3);
    hub()->addObserver(FloorStatus::Built, countFloor, &observer, nullptr, PriorityLevel3);
    hub()->addObserver(FloorStatus::Built, countFloor, this, nullptr, PriorityLevel3);
    hub()->removeObserver(&observer);
    hub()->post(UserStatus::CoinChanged, nullptr, nullptr);
    hub()->post(FloorStatus::Built, nullptr, nullptr);
    EXPECT_EQ(count, 1);
}

TEST_F(NotificationTest, SubscriptionInsideACallbackJoinsAtOnce) {
    // "late" lands behind the walk and is reached by the post in progress; "early" lands in
    // front of it and waits for the next post.
    hub()->addObserver(
        UserStatus::CoinChanged,
        [this](UserStatus const&, void*, void*) {
            calls.push_back("first");
            // The tag serves as the guard: listen creates it, so the second post does not
            // subscribe again. It is looked up with count because tag() would create the entry
            // itself.
            if (tags.count("late") == 0) {
                listen(UserStatus::CoinChanged, "late", 1);
                listen(UserStatus::CoinChanged, "early", 9);
            }
        },
        this, nullptr, PriorityLevel3);
    hub()->post(UserStatus::CoinChanged, nullptr, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
    calls.clear();
    hub()->post(UserStatus::CoinChanged, nullptr, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"early", "first", "late"}));
}

// The outer post calls a at depth 0, which posts again: a1 and b1 run, b marks c, and the nested
// walk skips it. Then floor1 runs, and only after a returns does the outer walk go on to b0. It
// finds c marked as well, so c is not called at all.
TEST_F(NotificationTest, NestedPostsRunToCompletionInsideTheOuterCallback) {
    int depth = 0;
    hub()->addObserver(
        UserStatus::CoinChanged,
        [&](UserStatus const&, void*, void*) {
            calls.push_back("a" + std::to_string(depth));
            // Posts again at depth 0 only; otherwise each nested delivery would start another
            // without end.
            if (depth == 0) {
                ++depth;
                hub()->post(UserStatus::CoinChanged, nullptr, nullptr);  // same list again
                hub()->post(FloorStatus::Built, nullptr, nullptr);       // another channel
                --depth;
            }
        },
        tag("a"), nullptr, PriorityLevel3);
    hub()->addObserver(
        UserStatus::CoinChanged,
        [&](UserStatus const&, void*, void*) {
            calls.push_back("b" + std::to_string(depth));
            if (depth == 1) {
                hub()->removeObserver(tag("c"));  // marked inside the nested walk
            }
        },
        tag("b"), nullptr, PriorityLevel3);
    listen(UserStatus::CoinChanged, "c", 3);
    hub()->addObserver(
        FloorStatus::Built,
        [&](FloorStatus const&, void*, void*) { calls.push_back("floor" + std::to_string(depth)); },
        tag("floor"), nullptr, PriorityLevel3);

    auto* channel = hub()->getChannel<UserStatus>();
    hub()->post(UserStatus::CoinChanged, nullptr, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"a0", "a1", "b1", "floor1", "b0"}));
    EXPECT_EQ(channel->nodeCount(UserStatus::CoinChanged), 2u)
        << "the outer walk unlinks what the nested walk only skipped";
}

// The outer walk calls a, which marks itself and posts; the nested walk passes over a and calls b,
// then a finishes and the outer walk calls b too. "a-nested" must therefore not appear.
TEST_F(NotificationTest, NestedPostSkipsANodeTheOuterWalkStandsOn) {
    // "a" removes itself, then posts the same status again: the nested walk must not free the
    // node whose callback is still running (a use-after-free under the sanitizers otherwise).
    bool nested = false;
    hub()->addObserver(
        UserStatus::CoinChanged,
        [&](UserStatus const&, void*, void*) {
            calls.push_back(nested ? "a-nested" : "a");
            hub()->removeObserver(tag("a"));
            if (!nested) {
                nested = true;
                hub()->post(UserStatus::CoinChanged, nullptr, nullptr);
            }
            calls.push_back("a-done");
        },
        tag("a"), nullptr, PriorityLevel3);
    listen(UserStatus::CoinChanged, "b", 3);
    hub()->post(UserStatus::CoinChanged, nullptr, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a-done", "b"}));
    auto* channel = hub()->getChannel<UserStatus>();
    // The node of a is still linked, since the walk stood on it when it was marked. The next post,
    // with no other walk running, frees it and leaves 1.
    EXPECT_EQ(channel->nodeCount(UserStatus::CoinChanged), 2u);
    calls.clear();
    hub()->post(UserStatus::CoinChanged, nullptr, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"b"}));
    EXPECT_EQ(channel->nodeCount(UserStatus::CoinChanged), 1u);
}

TEST_F(NotificationTest, ResetLeavesEveryChannelEmpty) {
    listen(UserStatus::CoinChanged, "old", 3);
    hub()->addObserver(
        HallStatus::CapacityAdded,
        [this](HallStatus const&, void*, void*) { calls.push_back("hall"); }, this, nullptr,
        PriorityLevel3);
    // Two enums have been subscribed to, and each has its own channel.
    EXPECT_EQ(hub()->channelCount(), 2u);
    hub()->reset();
    EXPECT_EQ(hub()->channelCount(), 0u);
    // The channel's static pointer has to be cleared along with the channel, or a later post would
    // go through a dangling one.
    EXPECT_EQ(NotificationImpl<UserStatus>::_pInstance, nullptr);
    hub()->post(UserStatus::CoinChanged, nullptr, nullptr);
    hub()->post(HallStatus::CapacityAdded, nullptr, nullptr);
    EXPECT_TRUE(calls.empty());
    // Subscribing after a reset builds a new channel, and "old" must not come back with it.
    listen(UserStatus::CoinChanged, "new", 3);
    hub()->post(UserStatus::CoinChanged, nullptr, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"new"}));
}

// The null callback is turned away when subscribing, so the list stays empty and a post has
// nothing invalid to call.
TEST_F(NotificationTest, RefusesASubscriptionWithoutACallback) {
    hub()->addObserver(UserStatus::CoinChanged, nullptr, this, nullptr, PriorityLevel3);
    EXPECT_EQ(hub()->getChannel<UserStatus>()->nodeCount(UserStatus::CoinChanged), 0u);
    hub()->post(UserStatus::CoinChanged, nullptr, nullptr);
}

// The values lie at the edges of 32 bits, where a wrong sign extension or a cut would show:
// -2147483648 must come back negative, and the unsigned 4294967295 must not turn into -1.
TEST(NotificationWord, CarriesSignedIntegersAndPointers) {
    for (long long value : {0LL, 1LL, -1LL, 2147483647LL, -2147483648LL}) {
        EXPECT_EQ(fromNotificationWord<long long>(toNotificationWord(value)), value);
    }
    EXPECT_EQ(fromNotificationWord<unsigned>(toNotificationWord(4294967295u)), 4294967295u);
    int object = 0;
    EXPECT_EQ(fromNotificationWord<int*>(toNotificationWord(&object)), &object);
    EXPECT_EQ(toNotificationWord(nullptr), nullptr);
}

// The typed forms carry the words as the status table types them, signs and pointers intact,
// and the sender filter holds for them as for addObserver.
TEST_F(NotificationTest, TypedObserversGetTheTableTypes) {
    // Serves purely as an address to compare and is not dereferenced, so it need not point to a
    // real UserInfo.
    auto* mine = reinterpret_cast<UserInfo*>(&calls);
    int other = 0;
    std::vector<long long> changes;
    std::vector<unsigned> keys;
    hub()->observe<UserStatus::CoinChanged>(
        [&](UserInfo* sender, long long change) {
            EXPECT_EQ(sender, mine);
            changes.push_back(change);
        },
        this, PriorityLevel3, mine);
    // For this status the first argument is a goods key instead of a sender pointer. No filter is
    // given, so each key gets through.
    hub()->observe<UserStatus::GoodsChanged>(
        [&](unsigned goods, long long) { keys.push_back(goods); }, this, PriorityLevel3);
    hub()->notify<UserStatus::CoinChanged>(mine, -25);
    hub()->notify<UserStatus::CoinChanged>(reinterpret_cast<UserInfo*>(&other), 7);
    // 3000000000 does not fit a signed 32-bit integer, so it would arrive changed if the word were
    // narrowed on the way. The 7 sent before it comes from another sender and must be missing from
    // the changes.
    hub()->notify<UserStatus::CoinChanged>(mine, 3000000000LL);
    hub()->notify<UserStatus::GoodsChanged>(20003u, -1);
    EXPECT_EQ(changes, (std::vector<long long>{-25, 3000000000LL}));
    EXPECT_EQ(keys, std::vector<unsigned>{20003u});
    // Typed subscriptions are removed by the observer's address like the others, so the last
    // notification adds nothing and the size stays at 2.
    hub()->removeObserver(this);
    hub()->notify<UserStatus::CoinChanged>(mine, 1);
    EXPECT_EQ(changes.size(), 2u);
}

}  // namespace
