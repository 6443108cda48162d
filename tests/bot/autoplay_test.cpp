// The bot plays the real scenes from the main menu, as the headless runner does: it guards the
// whole game's playability (menus, the puzzles as laid out, Morvane's senses, the finale).
#include "bot/autoplay.h"

#include <gtest/gtest.h>

#include <string>

#include "support/scene_fixture.h"

namespace {

constexpr uint64_t kFrameBudget = 20000;

struct BotRun {
    bot::Autoplay bot;
    uint64_t frames = 0;
    std::string log;

    BotRun(bot::AutoplayMode mode, uint64_t seed) : bot(mode) {
        engine::WorldConfig config;
        config.seed = seed;
        engine::testing::HeadlessWorld world(config);
        test::LoadBuildScene(world, 0);
        bot.onMilestone = [this](const bot::Milestone& m) {
            log += std::to_string(m.frame) + ": " + m.what + "\n";
        };
        for (frames = 1; frames <= kFrameBudget && !bot.done(); ++frames) {
            bot.Tick(world, frames);
            world.StepFrame();
        }
    }
};

class AutoplaySeeds : public ::testing::TestWithParam<uint64_t> {};

TEST_P(AutoplaySeeds, EscapesFromTheMainMenuWithinTheFrameBudget) {
    BotRun run(bot::AutoplayMode::Finish, GetParam());
    EXPECT_TRUE(run.bot.escaped()) << run.log;
    EXPECT_TRUE(run.bot.done()) << "the finale did not lead back to the menu\n" << run.log;
    EXPECT_FALSE(run.bot.gameOver()) << run.log;
}

INSTANTIATE_TEST_SUITE_P(Autoplay, AutoplaySeeds, ::testing::Values(1, 2, 3, 4, 5));

TEST(Autoplay, RecklessWalksIntoMorvaneUntilGameOverAndTheMenu) {
    BotRun run(bot::AutoplayMode::Reckless, 7);
    EXPECT_TRUE(run.bot.gameOver()) << run.log;
    EXPECT_EQ(run.bot.captures(), 3) << run.log;
    EXPECT_TRUE(run.bot.done()) << run.log;
    EXPECT_FALSE(run.bot.escaped());
}

}  // namespace
