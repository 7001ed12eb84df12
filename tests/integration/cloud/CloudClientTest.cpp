// The component library's cloud client against the real service through nginx, over libcurl
// verifying the development CA.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "CloudStack.h"
#include "Ports.h"
#include "component/cloud/CloudClient.h"
#include "component/http/QNHttpClient.h"
#include "engine/base/Director.h"

namespace {

using QN::CloudClient;
using QN::CloudCredentials;
using QN::CloudResult;
using Kind = CloudResult::Kind;

// All tests of the suite share one running service, kept in `stack_`, while each test gets a
// client of its own. They stay apart by making new accounts instead of clearing data: a new
// account has no save, so its first upload is based on version 0 and becomes version 1.
class CloudClientTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { stack_ = new cloudtest::CloudStack(); }
    static void TearDownTestSuite() {
        // Deleting the stack here, not at process exit, ends its child processes as soon as the
        // last test of the suite is done.
        delete stack_;
        stack_ = nullptr;
    }
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so a stack that did not start
        // shows its own reason instead of a row of failed calls.
        ASSERT_TRUE(stack_->ok()) << stack_->why();
        client_ =
            std::make_unique<CloudClient>(CloudClient::Config{stack_->url(), stack_->caFile()});
    }

    // Runs one call to its answer.
    template <typename T, typename Call>
    std::pair<CloudResult, T> wait(Call call) {
        // Turns a callback call into a plain return value: the answer is copied into `got` while
        // the run loop turns, for up to 60 seconds. Without an answer the expectation fails and a
        // default pair comes back, so callers can still unpack it.
        std::optional<std::pair<CloudResult, T>> got;
        call([&](const CloudResult& r, const T& v) { got.emplace(r, v); });
        EXPECT_TRUE(testsupport::runUntil([&] { return got.has_value(); }, 60));
        return got.value_or(std::pair<CloudResult, T>{});
    }

    CloudCredentials newAccount() {
        auto [result, who] =
            wait<CloudCredentials>([&](auto done) { client_->createAccount(done); });
        EXPECT_TRUE(result.ok()) << result.status << " " << result.error;
        return who;
    }

    // The default id is made anew at each call, so two plain uploads count as separate ones. To
    // repeat an upload, pass the same `id` twice.
    std::pair<CloudResult, int> upload(const CloudCredentials& who, const std::string& bytes,
                                       int basedOn,
                                       const std::string& id = CloudClient::newUploadId()) {
        // The tests read these back: level 12, 3400 coins and 56 diamonds.
        QN::CloudSummary summary{12, 3400, 56, 1767225600};
        return wait<int>(
            [&](auto done) { client_->upload(who, bytes, basedOn, summary, id, done); });
    }

    static cloudtest::CloudStack* stack_;
    std::unique_ptr<CloudClient> client_;
};

cloudtest::CloudStack* CloudClientTest::stack_ = nullptr;

// Bytes that depend only on size and seed, so a test can build the expected save again instead of
// keeping it. As 131 is odd, 256 bytes in a row hold every byte value once. For seed 'a' (97) byte
// 0 is 679 & 255 = 167 and byte 1 is 810 & 255 = 42.
std::string saveLike(std::size_t size, char seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 131 + static_cast<unsigned char>(seed) * 7) & 255);
    }
    return bytes;
}

TEST_F(CloudClientTest, UploadsAndDownloadsTheExactBytesWithVersionsAndSummary) {
    const CloudCredentials who = newAccount();
    ASSERT_TRUE(who.valid());
    const std::string first = saveLike(5000, 'a');
    const std::string second = saveLike(7001, 'b');  // every byte value, not a multiple of 3
    // Each upload names the version it was made from: based on 0 it becomes version 1, based on 1
    // it becomes version 2.
    EXPECT_EQ(upload(who, first, 0).second, 1);
    EXPECT_EQ(upload(who, second, 1).second, 2);

    auto [result, save] =
        wait<QN::CloudSave>([&](auto done) { client_->download(who, false, done); });
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(save.bytes, second);
    EXPECT_EQ(save.version, 2);
    EXPECT_EQ(save.basedOn, 1);
    EXPECT_EQ(save.summary.level, 12);
    EXPECT_EQ(save.summary.coins, 3400);
    // With `true` in place of `false` the download returns the save before the current one, here
    // version 1.
    auto [r2, previous] =
        wait<QN::CloudSave>([&](auto done) { client_->download(who, true, done); });
    EXPECT_EQ(previous.bytes, first);

    auto [r3, state] = wait<QN::CloudAccountState>([&](auto done) { client_->state(who, done); });
    EXPECT_EQ(state.version, 2);
    EXPECT_EQ(state.devices, 1);
    EXPECT_EQ(state.summary.diamonds, 56);
}

TEST_F(CloudClientTest, StaleBaseIsAConflictAndARepeatedUploadMakesNoSecondVersion) {
    const CloudCredentials who = newAccount();
    const std::string id = CloudClient::newUploadId();
    EXPECT_EQ(upload(who, saveLike(100, 'x'), 0, id).second, 1);
    // Version 1 exists by now, so base 0 is stale; only the repeated id makes this the same upload
    // again, answered with the version it already got.
    auto again = upload(who, saveLike(100, 'x'), 0, id);
    EXPECT_TRUE(again.first.ok());
    EXPECT_EQ(again.second, 1);
    // The same stale base under a new id is refused, and the refusal carries the current version,
    // 1.
    auto stale = upload(who, saveLike(100, 'y'), 0);
    EXPECT_EQ(stale.first.kind, Kind::Conflict);
    EXPECT_EQ(stale.first.status, 409);
    EXPECT_EQ(stale.first.version, 1);
}

TEST_F(CloudClientTest, RefusalsAreToldApart) {
    const CloudCredentials alice = newAccount();
    const CloudCredentials bob = newAccount();
    // Alice needs a stored save, or the check below that refused downloads bring no bytes would
    // prove nothing.
    upload(alice, saveLike(64, 'a'), 0);
    CloudCredentials wrong = alice;
    wrong.secret = std::string(64, 'f');
    // Bob's genuine credentials with only the account exchanged: the secret exists but belongs to
    // another account, which must give Forbidden and not Unauthorized.
    CloudCredentials intruder = bob;
    intruder.account = alice.account;
    struct Case {
        const char* name;
        CloudCredentials who;
        Kind kind;
    };
    for (const Case& c : {Case{"wrong secret", wrong, Kind::Unauthorized},
                          Case{"another account", intruder, Kind::Forbidden}}) {
        auto [result, save] =
            wait<QN::CloudSave>([&](auto done) { client_->download(c.who, false, done); });
        EXPECT_EQ(result.kind, c.kind) << c.name;
        EXPECT_TRUE(save.bytes.empty()) << c.name;
    }
    // Bob's credentials are good but he never uploaded, so this is NotFound and not a refusal of
    // access.
    auto [none, save] =
        wait<QN::CloudSave>([&](auto done) { client_->download(bob, false, done); });
    EXPECT_EQ(none.kind, Kind::NotFound);
    // Base 1 is Alice's current version, so only the size, 8 bytes over 1 MiB, can be the reason
    // for the refusal.
    auto big = upload(alice, std::string((1 << 20) + 8, 'z'), 1);
    EXPECT_EQ(big.first.kind, Kind::TooLarge);
}

TEST_F(CloudClientTest, LinkCodeGivesASecondDeviceTheTowerAndUnlinkingEndsItsAccess) {
    const CloudCredentials desktop = newAccount();
    upload(desktop, saveLike(900, 't'), 0);
    auto [made, code] =
        wait<std::string>([&](auto done) { client_->createLinkCode(desktop, done); });
    ASSERT_TRUE(made.ok());
    ASSERT_EQ(code.size(), 8u);
    auto [joined, phone] =
        wait<CloudCredentials>([&](auto done) { client_->redeemLinkCode(code, done); });
    ASSERT_TRUE(joined.ok());
    EXPECT_EQ(phone.account, desktop.account);
    // The linked device joins the same account with a secret of its own, which is what lets its
    // access end separately.
    EXPECT_NE(phone.secret, desktop.secret);
    auto [r, tower] =
        wait<QN::CloudSave>([&](auto done) { client_->download(phone, false, done); });
    EXPECT_EQ(tower.bytes, saveLike(900, 't'));
    // A code works once; the second use looks like a code that does not exist.
    auto [replayed, none] =
        wait<CloudCredentials>([&](auto done) { client_->redeemLinkCode(code, done); });
    EXPECT_EQ(replayed.kind, Kind::NotFound);

    // Unlinking replaces the caller's secret too: afterwards both the phone's and the desktop's
    // old credentials are unauthorized, and only `fresh` reaches the save. A caller that does not
    // keep the returned credentials locks itself out.
    auto [unlinked, fresh] =
        wait<CloudCredentials>([&](auto done) { client_->unlinkOthers(desktop, done); });
    ASSERT_TRUE(unlinked.ok());
    EXPECT_EQ(fresh.account, desktop.account);
    auto [gone, s1] =
        wait<QN::CloudSave>([&](auto done) { client_->download(phone, false, done); });
    EXPECT_EQ(gone.kind, Kind::Unauthorized);
    auto [old, s2] =
        wait<QN::CloudSave>([&](auto done) { client_->download(desktop, false, done); });
    EXPECT_EQ(old.kind, Kind::Unauthorized);
    auto [still, s3] =
        wait<QN::CloudSave>([&](auto done) { client_->download(fresh, false, done); });
    EXPECT_EQ(s3.bytes, saveLike(900, 't'));
    // Checked last, when the secret and the code have both been used in requests and could have
    // reached the logs.
    EXPECT_EQ(stack_->serviceLogs().find(fresh.secret), std::string::npos);
    EXPECT_EQ(stack_->serviceLogs().find(code), std::string::npos);
}

TEST_F(CloudClientTest, AServiceNotTrustedOrNotThereIsOffline) {
    // The system's store does not hold the development CA: the peer is refused.
    CloudClient untrusted(CloudClient::Config{stack_->url(), ""});
    std::optional<CloudResult> got;
    untrusted.createAccount([&](const CloudResult& r, const CloudCredentials&) { got = r; });
    ASSERT_TRUE(testsupport::runUntil([&] { return got.has_value(); }, 60));
    EXPECT_EQ(got->kind, Kind::Offline);
    EXPECT_FALSE(got->error.empty());

    testsupport::ClosedPort closed;
    // The right CA is given here, so the missing listener alone must account for Offline.
    CloudClient away(CloudClient::Config{"https://127.0.0.1:" + std::to_string(closed.port()),
                                         stack_->caFile()});
    // Without the reset the next wait would end at once on the first client's result.
    got.reset();
    away.createAccount([&](const CloudResult& r, const CloudCredentials&) { got = r; });
    ASSERT_TRUE(testsupport::runUntil([&] { return got.has_value(); }, 60));
    EXPECT_EQ(got->kind, Kind::Offline);
}

// "/+8=" is 63, 62, 60 in six-bit groups, which gives the bytes FF EF. The refused texts lack
// padding, have it before the end, carry a line break, or hold a single digit, whose six bits do
// not fill a byte.
TEST(CloudBase64, DecodesStrictlyWhatTheServiceSends) {
    std::string bytes;
    struct Case {
        const char* text;
        bool ok;
        std::string bytes;
    };
    for (const Case& c :
         {Case{"", true, ""}, Case{"AA==", true, std::string(1, '\0')},
          Case{"/+8=", true, "\xff\xef"}, Case{"QUJD", true, "ABC"}, Case{"QUJ", false, ""},
          Case{"QU=D", false, ""}, Case{"QUJ\n", false, ""}, Case{"Q===", false, ""}}) {
        EXPECT_EQ(CloudClient::decodeBase64(c.text, bytes), c.ok) << c.text;
        // `bytes` is shared by the cases, so its content is compared only after a successful
        // decode.
        if (c.ok) {
            EXPECT_EQ(bytes, c.bytes) << c.text;
        }
    }
}

}  // namespace
