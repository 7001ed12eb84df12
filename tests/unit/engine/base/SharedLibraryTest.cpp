/*
 * Binds functions from a shared library at run time and checks both outcomes: a bound function can
 * be called, and a failure leaves a null pointer and an error naming what was not found.
 */
#include "engine/base/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cstring>

// A library opened late: its functions work once bound, and what is missing is named.
TEST(SharedLibrary, BindsFunctionsAndNamesWhatIsMissing) {
    engine::SharedLibrary libc("libc.so.6");
    ASSERT_TRUE(libc.isOpen()) << libc.error();
    decltype(&std::strlen) length = nullptr;
    ASSERT_TRUE(libc.bind(length, "strlen"));
    EXPECT_EQ(length("bazaar"), 6u);

    // Starts out valid, so the null check below proves that a failed bind clears the pointer.
    decltype(&std::strlen) none = &std::strlen;
    EXPECT_FALSE(libc.bind(none, "bz_no_such_function"));
    EXPECT_EQ(none, nullptr);
    EXPECT_NE(libc.error().find("bz_no_such_function"), std::string::npos) << libc.error();

    engine::SharedLibrary missing("libbz-no-such-library.so.9");
    EXPECT_FALSE(missing.isOpen());
    EXPECT_NE(missing.error().find("libbz-no-such-library.so.9"), std::string::npos)
        << missing.error();
    EXPECT_FALSE(missing.bind(length, "strlen"));
    EXPECT_EQ(length, nullptr);
}
