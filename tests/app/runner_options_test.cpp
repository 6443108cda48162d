// The command line of the game: the options the bot and phone-sized pictures added.
#include "app/runner_options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

struct OptionCase {
    std::vector<std::string> args;
    bool ok;
    bool autoplay, reckless;
    int width, height;
    std::optional<int> scene = {};
    std::optional<uint64_t> frames = {};
    uint64_t seed = 0x5eed;
    float renderScale = 0;
};

class RunnerOptionCases : public ::testing::TestWithParam<OptionCase> {};

TEST_P(RunnerOptionCases, ParseOrRefuse) {
    const OptionCase& c = GetParam();
    std::vector<std::string> words{"abismo"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    app::RunnerOptions options;
    std::string error;
    ASSERT_EQ(app::ParseRunnerOptions(int(argv.size()), argv.data(), options, error), c.ok)
        << error;
    if (!c.ok) {
        EXPECT_FALSE(error.empty());
        return;
    }
    EXPECT_EQ(options.autoplay, c.autoplay);
    EXPECT_EQ(options.reckless, c.reckless);
    EXPECT_EQ(options.windowWidth, c.width);
    EXPECT_EQ(options.windowHeight, c.height);
    EXPECT_EQ(options.scene, c.scene);
    EXPECT_EQ(options.frames, c.frames);
    EXPECT_EQ(options.seed, c.seed);
    EXPECT_EQ(options.renderScale, c.renderScale);
}

INSTANTIATE_TEST_SUITE_P(
    Runner, RunnerOptionCases,
    ::testing::Values(OptionCase{{}, true, false, false, 1280, 720},
                      OptionCase{{"--autoplay"}, true, true, false, 1280, 720},
                      OptionCase{{"--autoplay", "reckless"}, true, true, true, 1280, 720},
                      // "reckless" is only the bot's mode; after another option it is a stray word
                      OptionCase{{"--autoplay", "--headless"}, true, true, false, 1280, 720},
                      OptionCase{{"--window", "844x390"}, true, false, false, 844, 390},
                      OptionCase{{"--window", "844x390x2"}, false, false, false, 0, 0},
                      OptionCase{{"--window", "844"}, false, false, false, 0, 0},
                      OptionCase{{"--window", "10x10"}, false, false, false, 0, 0},
                      OptionCase{{"--window"}, false, false, false, 0, 0},
                      OptionCase{{"--headless", "reckless"}, false, false, false, 0, 0},
                      // Numbers: the whole word, in range; one that would wrap is refused
                      OptionCase{{"--scene", "2"}, true, false, false, 1280, 720, 2},
                      OptionCase{
                          {"--scene", "2147483647"}, true, false, false, 1280, 720, 2147483647},
                      OptionCase{{"--scene", "2147483648"}, false, false, false, 0, 0},
                      OptionCase{{"--scene", "4294967296"}, false, false, false, 0, 0},
                      OptionCase{{"--scene", "-1"}, false, false, false, 0, 0},
                      OptionCase{{"--scene", "+1"}, false, false, false, 0, 0},
                      OptionCase{{"--scene", " 1"}, false, false, false, 0, 0},
                      OptionCase{{"--scene", "1.5"}, false, false, false, 0, 0},
                      OptionCase{{"--scene", ""}, false, false, false, 0, 0},
                      OptionCase{{"--frames", "18446744073709551615"},
                                 true,
                                 false,
                                 false,
                                 1280,
                                 720,
                                 std::nullopt,
                                 UINT64_MAX},
                      OptionCase{{"--frames", "18446744073709551616"}, false, false, false, 0, 0},
                      OptionCase{{"--frames", "-1"}, false, false, false, 0, 0},
                      OptionCase{{"--frames", "10k"}, false, false, false, 0, 0},
                      OptionCase{{"--seed", "18446744073709551615"},
                                 true,
                                 false,
                                 false,
                                 1280,
                                 720,
                                 std::nullopt,
                                 std::nullopt,
                                 UINT64_MAX},
                      OptionCase{{"--seed", "18446744073709551616"}, false, false, false, 0, 0},
                      OptionCase{{"--seed", "-7"}, false, false, false, 0, 0},
                      OptionCase{{"--render-scale", "0.5"},
                                 true,
                                 false,
                                 false,
                                 1280,
                                 720,
                                 std::nullopt,
                                 std::nullopt,
                                 0x5eed,
                                 0.5f},
                      OptionCase{{"--render-scale", "nan"}, false, false, false, 0, 0},
                      OptionCase{{"--render-scale", "inf"}, false, false, false, 0, 0},
                      OptionCase{{"--render-scale", "0"}, false, false, false, 0, 0},
                      OptionCase{{"--render-scale", "1.01"}, false, false, false, 0, 0},
                      OptionCase{{"--render-scale", "0.5x"}, false, false, false, 0, 0},
                      OptionCase{{"--window", "4294968140x390"}, false, false, false, 0, 0},
                      OptionCase{{"--window", "844x4294967686"}, false, false, false, 0, 0},
                      OptionCase{{"--window", "-844x390"}, false, false, false, 0, 0},
                      OptionCase{{"--window", " 844x 390"}, false, false, false, 0, 0},
                      OptionCase{{"--window", "844x"}, false, false, false, 0, 0}));

}  // namespace
