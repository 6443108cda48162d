// Graphics quality: what each level draws, which level a setting and Auto's timing pick, and
// the spellings a command line or settings file may use.
#include "platform/render/render_quality.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::GraphicsQuality;
using engine::QualityLevel;

TEST(QualityProfile, LowIsCheapAndHighDrawsEverythingLowDoesAndMore) {
    const engine::QualityProfile low = engine::QualityProfileFor(QualityLevel::Low);
    const engine::QualityProfile high = engine::QualityProfileFor(QualityLevel::High);
    // Low: at most one small shadow map, no bloom.
    EXPECT_LE(low.shadowLights, 1);
    if (low.shadowLights > 0) {
        EXPECT_LE(low.shadowMapSize, 256);
    }
    EXPECT_FALSE(low.bloom);
    // High: the few lamps near the player shadowed, at a finer map, bloom, vignette and grain.
    EXPECT_GE(high.shadowLights, 3);
    EXPECT_GT(high.shadowMapSize, low.shadowMapSize);
    EXPECT_TRUE(high.bloom);
    EXPECT_GT(high.bloomStrength, 0);
    EXPECT_TRUE(high.vignette);
    EXPECT_TRUE(high.grain);
    EXPECT_GE(high.shadowLights, low.shadowLights);
    EXPECT_TRUE(high.vignette || !low.vignette);
    EXPECT_TRUE(high.grain || !low.grain);
}

struct ResolveCase {
    GraphicsQuality setting;
    QualityLevel automatic;
    QualityLevel drawn;
};

TEST(ResolveQuality, ASettingIsItselfAndAutoIsWhatTheTimingChose) {
    const ResolveCase cases[] = {
        {GraphicsQuality::Low, QualityLevel::High, QualityLevel::Low},
        {GraphicsQuality::Low, QualityLevel::Low, QualityLevel::Low},
        {GraphicsQuality::High, QualityLevel::Low, QualityLevel::High},
        {GraphicsQuality::High, QualityLevel::High, QualityLevel::High},
        {GraphicsQuality::Auto, QualityLevel::Low, QualityLevel::Low},
        {GraphicsQuality::Auto, QualityLevel::High, QualityLevel::High},
    };
    for (const ResolveCase& c : cases) {
        SCOPED_TRACE(std::string(engine::GraphicsQualityName(c.setting)) + " with auto at " +
                     engine::QualityLevelName(c.automatic));
        EXPECT_EQ(engine::ResolveQuality(c.setting, c.automatic), c.drawn);
    }
}

TEST(ParseGraphicsQuality, TakesTheSettingsFilesSpellingsOnly) {
    EXPECT_EQ(engine::ParseGraphicsQuality("auto"), GraphicsQuality::Auto);
    EXPECT_EQ(engine::ParseGraphicsQuality("low"), GraphicsQuality::Low);
    EXPECT_EQ(engine::ParseGraphicsQuality("high"), GraphicsQuality::High);
    for (const char* bad : {"", "Low", "HIGH", "medium", "low ", "1"})
        EXPECT_EQ(engine::ParseGraphicsQuality(bad), std::nullopt) << "'" << bad << "'";
}

struct ChooserCase {
    const char* name;
    std::vector<float> frames;  // after the warm-up
    QualityLevel chosen;
};

class QualityChooserCases : public ::testing::TestWithParam<ChooserCase> {};

// Budget 20 ms, 3 warm-up frames, a sample of 5.
TEST_P(QualityChooserCases, TheMedianOfTheSampleAfterTheWarmUpDecides) {
    const ChooserCase& c = GetParam();
    engine::QualityChooser chooser(20, 3, 5);
    // The warm-up's frames (a bake, a shader compile) do not count, however slow.
    for (float ms : {900.0f, 300.0f, 120.0f}) chooser.AddFrame(ms);
    for (size_t i = 0; i + 1 < c.frames.size(); ++i) {
        chooser.AddFrame(c.frames[i]);
        ASSERT_FALSE(chooser.decided()) << "decided before the sample is full";
        EXPECT_EQ(chooser.level(), QualityLevel::High) << "High until decided";
    }
    chooser.AddFrame(c.frames.back());
    ASSERT_TRUE(chooser.decided());
    EXPECT_EQ(chooser.level(), c.chosen);
    // Decided for the run: later frames do not flip it.
    for (int i = 0; i < 20; ++i) chooser.AddFrame(c.chosen == QualityLevel::High ? 200.0f : 1.0f);
    EXPECT_EQ(chooser.level(), c.chosen);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, QualityChooserCases,
    ::testing::Values(ChooserCase{"FastFramesKeepHigh", {8, 9, 8, 10, 9}, QualityLevel::High},
                      ChooserCase{"SlowFramesTakeLow", {33, 34, 33, 35, 33}, QualityLevel::Low},
                      // Two hitches (a sound decoded, a page swapped in) do not make it Low.
                      ChooserCase{"HitchesDoNotCount", {9, 80, 9, 95, 10}, QualityLevel::High},
                      // Nor do two quick frames make a slow machine High.
                      ChooserCase{"SlowWithTwoQuickFrames", {40, 5, 41, 6, 39}, QualityLevel::Low},
                      ChooserCase{"JustWithinTheBudget", {20, 20, 19, 21, 20}, QualityLevel::High},
                      ChooserCase{"JustOverTheBudget", {21, 20, 21, 22, 21}, QualityLevel::Low}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
