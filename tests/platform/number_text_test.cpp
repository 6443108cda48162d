// Numbers read from text: the whole word is the number, in range for its type, in the C notation.
#include "platform/core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

TEST(NumberText, FloatingPointWordsReadAsFromCharsWould) {
    struct Case {
        const char* word;
        bool ok;
        double value;  // when ok
    };
    const double inf = std::numeric_limits<double>::infinity();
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
        double d = 42;
        EXPECT_EQ(engine::ParseNumber(c.word, d), c.ok);
        if (c.ok) {
            EXPECT_EQ(d, c.value);
        } else {
            EXPECT_EQ(d, 42) << "a word that is not a number leaves the value alone";
        }
    }
    double nan = 0;
    EXPECT_TRUE(engine::ParseNumber("nan", nan));
    EXPECT_TRUE(std::isnan(nan));
}

TEST(NumberText, FloatsHaveTheirOwnRangeAndRounding) {
    float f = 0;
    EXPECT_TRUE(engine::ParseNumber("0.1", f));
    EXPECT_EQ(f, 0.1f) << "rounded once, to the nearest float";
    EXPECT_TRUE(engine::ParseNumber("3.4e38", f));
    EXPECT_FALSE(engine::ParseNumber("3.5e38", f)) << "past the largest float";
    EXPECT_FALSE(engine::ParseNumber("1e-50", f)) << "below the smallest float";
    double d = 0;
    EXPECT_TRUE(engine::ParseNumber("3.5e38", d)) << "a double holds it";
}

TEST(NumberText, IntegersDoNotWrap) {
    int i = 0;
    EXPECT_TRUE(engine::ParseNumber("-17", i));
    EXPECT_EQ(i, -17);
    EXPECT_FALSE(engine::ParseNumber("2147483648", i));
    uint32_t u = 0;
    EXPECT_TRUE(engine::ParseNumber("4294967295", u));
    EXPECT_FALSE(engine::ParseNumber("4294967296", u));
    EXPECT_FALSE(engine::ParseNumber("-1", u));
    EXPECT_FALSE(engine::ParseNumber("1.0", i));
}

}  // namespace
