// The command line of the game: the options the bot and phone-sized pictures added.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/runner_options.h"

namespace {

struct OptionCase {
    std::vector<std::string> args;
    bool ok;
    bool autoplay, reckless;
    int width, height;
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
    ASSERT_EQ(app::ParseRunnerOptions(int(argv.size()), argv.data(), options, error), c.ok) << error;
    if (!c.ok) {
        EXPECT_FALSE(error.empty());
        return;
    }
    EXPECT_EQ(options.autoplay, c.autoplay);
    EXPECT_EQ(options.reckless, c.reckless);
    EXPECT_EQ(options.windowWidth, c.width);
    EXPECT_EQ(options.windowHeight, c.height);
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
                      OptionCase{{"--headless", "reckless"}, false, false, false, 0, 0}));

}  // namespace
