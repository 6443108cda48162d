// The brightness curve: as tuned it changes no display value; brighter, it lifts the shadows
// most, keeps black black and lamp-lit colours short of white; darker, it deepens them without
// crushing them to black; and it never folds over, so a brighter setting is never darker.
#include "platform/render/brightness_curve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using engine::BrightnessCurve;

TEST(BrightnessCurve, AsTunedEveryDisplayValueStaysToTheBit) {
    const BrightnessCurve curve(1);
    for (int level = 0; level <= 255; ++level) {
        const float v = float(level) / 255;
        EXPECT_EQ(curve(v), v) << level;
    }
    EXPECT_EQ(curve.lift(), 0);
    EXPECT_EQ(curve.deepen(), 0);
}

TEST(BrightnessCurve, BendsTheShadowsMostAndNeverFoldsOrPassesWhite) {
    struct Case {
        float brightness;
        float shadowGain;  // at least (or, darker, at most) this times a near-black 0.03
        float litAtMost;   // a lamp-lit 0.9 ends below this
    };
    const Case cases[] = {
        {1.5f, 4.5f, 0.96f}, {1.2f, 2.0f, 0.92f}, {0.8f, 0.85f, 0.9f}, {0.5f, 0.55f, 0.9f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.brightness);
        const BrightnessCurve curve(c.brightness);
        EXPECT_EQ(curve(0), 0) << "black stays black";
        EXPECT_FLOAT_EQ(curve(1), 1) << "white stays white";
        const bool brighter = c.brightness > 1;
        const float shadow = curve(0.03f) / 0.03f, lit = curve(0.9f) / 0.9f;
        if (brighter) {
            EXPECT_GE(shadow, c.shadowGain);
            EXPECT_GT(lit, 1);
            EXPECT_GT(shadow - 1, 10 * (lit - 1)) << "the shadows gain far more than the lit";
        } else {
            EXPECT_LE(shadow, c.shadowGain);
            EXPECT_GT(shadow, 0.4f) << "deepened, not crushed to black";
            EXPECT_LT(lit, 1);
        }
        EXPECT_LT(curve(0.9f), c.litAtMost);
        float last = -1;
        for (int level = 0; level <= 255; ++level) {
            const float v = curve(float(level) / 255);
            EXPECT_GT(v, last) << level;
            EXPECT_LE(v, 1) << level;
            last = v;
        }
    }
    // A brighter setting is brighter everywhere in between.
    for (float v : {0.01f, 0.1f, 0.5f, 0.95f})
        EXPECT_LT(BrightnessCurve(1.2f)(v), BrightnessCurve(1.4f)(v)) << v;
}

TEST(BrightnessCurve, ASettingOutsideItsRangeTakesTheNearestEnd) {
    EXPECT_EQ(BrightnessCurve(9)(0.2f), BrightnessCurve(BrightnessCurve::kMax)(0.2f));
    EXPECT_EQ(BrightnessCurve(-1)(0.2f), BrightnessCurve(BrightnessCurve::kMin)(0.2f));
    EXPECT_EQ(BrightnessCurve(std::numeric_limits<float>::quiet_NaN())(0.2f), 0.2f);
}

}  // namespace
