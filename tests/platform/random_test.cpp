// The shared random generator: integers in [a, b), floats in [a, b], and replay by seed.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/testing/headless_world.h"

namespace {

// Checks the random generator by drawing many values from fixed seeds and looking at their
// extremes, counts and mean. The replay test instead records a mixed run of integers and floats
// and compares it across equal seeds, a reseeded generator and the world's shared one.
constexpr int kDraws = 100000;

TEST(Random, IntegerRangeCoversAToBMinusOneAndNeverB) {
    struct Case {
        int a, b;
    };
    const Case cases[] = {{0, 2}, {0, 10}, {-5, 5}, {7, 8}, {-2000000000, 2000000000}};
    engine::RandomGenerator rng(1234);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "[" << c.a << ", " << c.b << ")");
        std::set<int> seen;
        // Each extreme starts at the opposite end, so the draws have to pull it across; a single
        // draw equal to b would leave hi at b and fail.
        int lo = c.b, hi = c.a;
        for (int i = 0; i < kDraws; ++i) {
            int v = rng.Range(c.a, c.b);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            // The widest case spans 4,000,000,000, more than an int holds, so the width is taken
            // as a long long. Only narrow ranges are collected value by value.
            if (c.b - static_cast<long long>(c.a) <= 100) seen.insert(v);
        }
        EXPECT_GE(lo, c.a);
        EXPECT_LT(hi, c.b);
        if (c.b - static_cast<long long>(c.a) <= 100) {
            EXPECT_EQ(seen.size(), static_cast<size_t>(c.b - c.a)) << "every value comes up";
        }
    }
    EXPECT_EQ(rng.Range(3, 3), 3) << "empty range";
    EXPECT_EQ(rng.Range(5, 1), 5);
}

TEST(Random, IntegerRangeIsUniform) {
    engine::RandomGenerator rng(99);
    int counts[6] = {};
    for (int i = 0; i < 60000; ++i) ++counts[rng.Range(0, 6)];
    // 60000 draws over 6 values give 10000 each, with a standard deviation near 91, so 500 leaves
    // ample room.
    for (int n : counts) EXPECT_NEAR(n, 10000, 500);
}

TEST(Random, FloatRangeStaysInsideBothEndsAndGetsCloseToEach) {
    struct Case {
        float a, b;
    };
    const Case cases[] = {{0, 1}, {-2.5f, 2.5f}, {0.1f, 0.7f}, {10, 10.001f}, {-3, -1}};
    engine::RandomGenerator rng(77);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "[" << c.a << ", " << c.b << "]");
        float lo = c.b, hi = c.a;
        double sum = 0;
        for (int i = 0; i < kDraws; ++i) {
            float v = rng.Range(c.a, c.b);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            sum += v;
        }
        float span = c.b - c.a;
        EXPECT_GE(lo, c.a);
        EXPECT_LE(hi, c.b);
        // About 100 of the 100000 draws should fall in the last thousandth at either end. Between
        // 10 and 10.001 floats lie about 9.5e-7 apart, so there the limit admits the end itself or
        // its nearest neighbour.
        EXPECT_LT(lo - c.a, span * 1e-3f);
        EXPECT_LT(c.b - hi, span * 1e-3f);
        EXPECT_NEAR(sum / kDraws, (c.a + c.b) / 2.0, span * 0.01);
    }
    EXPECT_EQ(rng.Range(2.0f, 2.0f), 2.0f);
}

// Integer and float draws alternate, so both must replay; the loop over the world's generator
// below has to keep this same order.
std::vector<float> Draws(engine::RandomGenerator& rng) {
    std::vector<float> out;
    for (int i = 0; i < 50; ++i) {
        out.push_back(static_cast<float>(rng.Range(0, 1000)));
        out.push_back(rng.Range(-1.0f, 1.0f));
    }
    return out;
}

TEST(Random, SameSeedReplaysTheSameSequence) {
    engine::RandomGenerator a(42), b(42), c(43);
    std::vector<float> first = Draws(a);
    EXPECT_EQ(first, Draws(b));
    EXPECT_NE(first, Draws(c));
    a.Seed(42);
    EXPECT_EQ(Draws(a), first) << "reseeding starts over";

    // The world's shared generator takes the configured seed; Random::Seed starts it over.
    engine::testing::HeadlessWorld world(engine::WorldConfig{.seed = 42});
    std::vector<float> fromWorld;
    for (int i = 0; i < 50; ++i) {
        fromWorld.push_back(static_cast<float>(engine::Random::Range(0, 1000)));
        fromWorld.push_back(engine::Random::Range(-1.0f, 1.0f));
    }
    EXPECT_EQ(fromWorld, first);
    engine::Random::Seed(42);
    EXPECT_EQ(Draws(world.random()), first);
}

}  // namespace
