// Numbers read from text: the whole word is the number, in range for its type, in the C notation.
#include "platform/core/number_text.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

TEST(NumberText, FloatingPointWordsReadAsFromCharsWould) {
    struct Case {
        const char* word;
        bool ok;
        double value;  // when ok
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Values are compared exactly, so each accepted word must give the same double as the literal
    // beside it.
    const Case cases[] = {
        {"0", true, 0},
        {"-2.5", true, -2.5},
        {"0.1", true, 0.1},
        {".5", true, 0.5},
        {"5.", true, 5},
        {"1e3", true, 1000},
        {"1.5E-2", true, 0.015},
        {"2e+2", true, 200},
        {"inf", true, inf},
        {"-Infinity", true, -inf},
        // Not numbers: signs, spaces, trailing text, hex, half an exponent, a locale's comma.
        {"+3", false, 0},
        {" 4", false, 0},
        {"4 ", false, 0},
        {"12x", false, 0},
        {"0x10", false, 0},
        {"1e", false, 0},
        {"1e+", false, 0},
        {".", false, 0},
        {"-", false, 0},
        {"", false, 0},
        {"1,5", false, 0},
        {"1.2.3", false, 0},
        {"--1", false, 0},
        {"e5", false, 0},
        // Out of range.
        {"1e400", false, 0},
        {"-1e400", false, 0},
        {"1e-400", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // No row expects 42, so a rejected word that still wrote a 0 or a partial result would
        // show.
        double d = 42;
        EXPECT_EQ(engine::ParseNumber(c.word, d), c.ok);
        if (c.ok) {
            EXPECT_EQ(d, c.value);
        } else {
            EXPECT_EQ(d, 42) << "a word that is not a number leaves the value alone";
        }
    }
    // Kept out of the table because NaN is unequal even to itself, so EXPECT_EQ would fail on a
    // correct result.
    double nan = 0;
    EXPECT_TRUE(engine::ParseNumber("nan", nan));
    EXPECT_TRUE(std::isnan(nan));
}

TEST(NumberText, FloatsHaveTheirOwnRangeAndRounding) {
    float f = 0;
    EXPECT_TRUE(engine::ParseNumber("0.1", f));
    EXPECT_EQ(f, 0.1f) << "rounded once, to the nearest float";
    // The largest float is about 3.4028e38, so these two words lie on either side of it.
    EXPECT_TRUE(engine::ParseNumber("3.4e38", f));
    EXPECT_FALSE(engine::ParseNumber("3.5e38", f)) << "past the largest float";
    // The smallest positive float is about 1.4e-45. Underflow counts as out of range here and is
    // not rounded to zero.
    EXPECT_FALSE(engine::ParseNumber("1e-50", f)) << "below the smallest float";
    double d = 0;
    EXPECT_TRUE(engine::ParseNumber("3.5e38", d)) << "a double holds it";
}

TEST(NumberText, IntegersDoNotWrap) {
    int i = 0;
    EXPECT_TRUE(engine::ParseNumber("-17", i));
    EXPECT_EQ(i, -17);
    // One past the largest 32-bit int, 2147483647; wrapping would give -2147483648.
    EXPECT_FALSE(engine::ParseNumber("2147483648", i));
    uint32_t u = 0;
    EXPECT_TRUE(engine::ParseNumber("4294967295", u));
    // One past the 32-bit maximum; wrapping would give 0.
    EXPECT_FALSE(engine::ParseNumber("4294967296", u));
    // Wrapping would turn this into 4294967295, as strtoul-style parsing does with a minus sign.
    EXPECT_FALSE(engine::ParseNumber("-1", u));
    EXPECT_FALSE(engine::ParseNumber("1.0", i));
}

}  // namespace

namespace {

// A locale whose decimal point is a comma, built with localedef where the machine has it (kept
// between runs: building one takes seconds).
bool UseCommaLocale(std::string& why) {
    // The user id in the name gives each user a directory of their own.
    const std::string dir = "/tmp/abismo_test_locales_" + std::to_string(getuid());
    const std::string locale = dir + "/de_DE.UTF-8";
    // This file stands as the sign that the locale is already built, so later runs skip localedef.
    if (access((locale + "/LC_NUMERIC").c_str(), R_OK) != 0) {
        if (access("/usr/bin/localedef", X_OK) != 0) {
            why = "no localedef to build a comma locale with";
            return false;
        }
        const std::string command = "mkdir -p " + dir +
                                    " && /usr/bin/localedef -i de_DE -f UTF-8 " + locale +
                                    " >/dev/null 2>&1";
        // localedef can exit non-zero for mere warnings and still write its output, so only a
        // missing file counts as failure.
        if (std::system(command.c_str()) != 0 && access((locale + "/LC_NUMERIC").c_str(), R_OK)) {
            why = "localedef could not build de_DE.UTF-8";
            return false;
        }
    }
    // glibc looks for compiled locales in LOCPATH, so it has to be set before setlocale.
    setenv("LOCPATH", dir.c_str(), 1);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        why = "the built locale does not load";
        return false;
    }
    return true;
}

// Puts the C locale back whatever the test's end.
struct RestoreCLocale {
    // Runs on early returns from ASSERT and GTEST_SKIP too. The locale belongs to the whole
    // process, so later tests would otherwise inherit the comma.
    ~RestoreCLocale() {
        std::setlocale(LC_NUMERIC, "C");
        unsetenv("LOCPATH");
    }
};

TEST(NumberText, TheProcesssLocaleDoesNotChangeTheNotation) {
    // Declared before UseCommaLocale, which can set LOCPATH and still fail.
    RestoreCLocale restore;
    std::string why;
    if (!UseCommaLocale(why)) GTEST_SKIP() << why;
    // Proves the comma locale is in force; without that, the checks below would pass for the wrong
    // reason.
    ASSERT_EQ(std::strtod("1.5", nullptr), 1.0) << "strtod itself now stops at the point";
    double d = 0;
    float f = 0;
    EXPECT_TRUE(engine::ParseNumber("1.5", d));
    EXPECT_TRUE(engine::ParseNumber("-0.25", f));
    EXPECT_FALSE(engine::ParseNumber("1,5", d)) << "the locale's own comma is no C notation";
    // Still the value from the first parse: the rejected "1,5" did not touch it.
    EXPECT_EQ(d, 1.5);
    EXPECT_EQ(f, -0.25f);
}

}  // namespace
