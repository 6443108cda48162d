// Random play over every scene: a few seeds run clean, a life replays from the script the monkey
// wrote, and the checks find a broken pose, a player under the floor and a logged error, naming
// the seed's frame and the input that led there.
#include "app/monkey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "app/frame_clock.h"
#include "app/game_session.h"
#include "app/runner_options.h"
#include "game/player_manager.h"
#include "platform/core/log.h"
#include "platform/script/input_script.h"
#include "support/scene_fixture.h"
#include "support/temp_files.h"

namespace {

// Plays the game with seeded random input through app::Monkey and tests the monkey itself. Fixed
// seeds first have to run without a failure, then to repeat themselves and replay from the script
// they wrote to the same state digest. Faults are then put in by hand, either into a loaded world
// that CheckWorld inspects or through the hook a running monkey calls after a frame, and the
// report must name them. What a replay needs travels in the report's last life: world seed, start
// scene, script and frame count.
std::string Explain(const app::MonkeyReport& r) {
    if (!r.failure) return "no failure";
    return "after frame " + std::to_string(r.failure->frame) + ": " + r.failure->what +
           "\n  last input: " + r.failure->lastInput + "\n  replay: " + r.failure->replay;
}

// --monkey takes a seed as whole as --seed does; --check is a flag.
TEST(MonkeyOptions, CommandLine) {
    struct Case {
        std::vector<std::string> words;
        bool ok;
        std::optional<uint64_t> seed;
        bool check;
    };
    // The seed has to fit 64 bits unsigned: 18446744073709551615 is the largest value taken, and
    // one more must be refused, not wrapped to 0. A sign, trailing letters or a missing value are
    // refused too.
    const Case cases[] = {
        {{"--monkey", "7", "--frames", "10"}, true, 7, false},
        {{"--monkey", "18446744073709551615"}, true, 18446744073709551615ull, false},
        {{"--headless", "--check", "--script", "s.txt"}, true, std::nullopt, true},
        {{"--monkey"}, false, std::nullopt, false},
        {{"--monkey", "-1"}, false, std::nullopt, false},
        {{"--monkey", "7x"}, false, std::nullopt, false},
        {{"--monkey", "18446744073709551616"}, false, std::nullopt, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words{"abismo"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        // The pointers lead into the strings of `words`, so that vector must not grow or change
        // once they are taken.
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        app::RunnerOptions options;
        std::string error;
        SCOPED_TRACE(words.back());
        ASSERT_EQ(app::ParseRunnerOptions(int(argv.size()), argv.data(), options, error), c.ok)
            << error;
        // After a refused command line the options are not compared; the refusal itself is what
        // the case tests.
        if (!c.ok) continue;
        EXPECT_EQ(options.monkeySeed, c.seed);
        EXPECT_EQ(options.check, c.check);
    }
}

// The short run of ./test; the long one is `abismo --monkey SEED --frames N`.
TEST(MonkeyRun, SeedsPlayCleanThroughEveryScene) {
    test::TempFiles files("monkey");
    struct Case {
        uint64_t seed;
        int firstScene;
    };
    // The first scenes cover all three build indices, so no scene depends on random input to be
    // reached: 0 starts one run, 1 starts two and 2 starts three.
    const Case cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 1}, {6, 2}};
    std::array<uint64_t, 3> inScene{};
    int changes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        app::MonkeyOptions options;
        options.seed = c.seed;
        options.frames = 6000;
        options.firstScene = c.firstScene;
        options.scriptPath = (files.dir() / ("monkey-" + std::to_string(c.seed) + ".txt")).string();
        app::MonkeyReport report = app::Monkey(options).Run();
        EXPECT_FALSE(report.failure) << Explain(report);
        // A run without a failure must use up its whole budget of frames; one that ended early
        // would otherwise look like a pass.
        EXPECT_EQ(report.frames, options.frames);
        // Summed over the seeds, because a single run may spend hardly any frames in some scene.
        for (size_t i = 0; i < inScene.size(); ++i) inScene[i] += report.framesInScene[i];
        changes += report.sceneChanges;
    }
    for (size_t i = 0; i < inScene.size(); ++i)
        EXPECT_GE(inScene[i], 30u) << "too little play in scene " << i;
    EXPECT_GT(changes, 0) << "the input changed no scene";
}

TEST(MonkeyRun, ALifeReplaysFromItsScriptAndASeedRepeatsItself) {
    test::TempFiles files("monkey");
    app::MonkeyOptions options;
    options.seed = 11;
    options.frames = 1500;
    options.firstScene = 2;
    // The bot's inputs are not written to the script, so an unguided life is needed for the script
    // alone to reproduce it.
    options.guided = false;
    options.scriptPath = (files.dir() / "unused.txt").string();
    app::MonkeyReport first = app::Monkey(options).Run();
    ASSERT_FALSE(first.failure) << Explain(first);
    const app::MonkeyLife& life = first.lastLife;
    // The spaces on both sides match a verb as a whole word in a line such as "12 tap 640 410".
    for (const char* verb : {" touch ", " drag ", " lift ", " tap ", " move ", " look ", " press "})
        EXPECT_NE(life.script.find(verb), std::string::npos) << "no" << verb << "in the script";

    app::MonkeyReport again = app::Monkey(options).Run();
    EXPECT_EQ(again.lastLife.script, life.script);
    EXPECT_EQ(again.lastLife.endState, life.endState);
    // A guided life, the bot's part and all, repeats itself too.
    app::MonkeyOptions guided = options;
    guided.guided = true;
    const app::MonkeyReport withBot = app::Monkey(guided).Run();
    // Makes sure the bot really played; with no guided frames the two comparisons below would say
    // nothing about it.
    ASSERT_GT(withBot.lastLife.guidedFrames, 0u);
    EXPECT_NE(withBot.lastLife.endState, life.endState);
    EXPECT_EQ(app::Monkey(guided).Run().lastLife.endState, withBot.lastLife.endState);

    // The written script played by the runner, as `--seed S --scene K --script FILE` does.
    app::RunnerOptions replay;
    replay.headless = true;
    // The world's seed as the life recorded it, not the monkey's own seed 11, which drives the
    // choice of input.
    replay.seed = life.worldSeed;
    replay.scene = life.startScene;
    replay.script = files.Write("life.txt", life.script);
    int exitCode = -1;
    auto session = app::GameSession::Start(replay, /*headless=*/true, exitCode);
    ASSERT_TRUE(session) << "exit code " << exitCode;
    app::FrameClock fixed;
    // Exactly as many frames as the life had, since the digests describe the state at one frame
    // and a frame more or less could differ.
    session->Run(life.frames, fixed);
    EXPECT_EQ(app::Monkey::StateDigest(session->world()), life.endState);
}

// The checks on the game scene as it stands, each with the fault it must find.
TEST(MonkeyChecks, FindBrokenPosesAndAPlayerOffTheFloor) {
    struct Case {
        const char* name;
        std::function<void(engine::World&)> breakIt;
        std::string expected;  // part of the message; empty: all holds
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"as loaded", [](engine::World&) {}, ""},
        {"a NaN position",
         [&](engine::World& w) {
             // Breaks a child and leaves its parent alone, so the message has to name the object
             // by its path and not just the player.
             test::Find(w, "Player/Sounds").transform().SetLocalPosition({0, nan, 0});
         },
         "'Player/Sounds' has a world pose that is not finite"},
        {"an infinite scale",
         [&](engine::World& w) {
             test::Find(w, "Player").transform().SetLocalScale({1, inf, 1});
         },
         "'Player' has a world pose that is not finite"},
        {"a NaN rotation",
         [&](engine::World& w) {
             test::Find(w, "Player").transform().SetLocalRotation({nan, 0, 0, 0});
         },
         "'Player' has a world pose that is not finite"},
        {"under the floor",
         [](engine::World& w) {
             // Moved relative to where the player stands, so the case holds wherever the scene
             // puts the player.
             engine::Transform& t = test::Find(w, "Player").transform();
             t.SetPosition(t.position() + engine::Vector3{0, -1.2f, 0});
         },
         "is not over the level's floor"},
        {"high above it",
         [](engine::World& w) {
             engine::Transform& t = test::Find(w, "Player").transform();
             t.SetPosition(t.position() + engine::Vector3{0, 2, 0});
         },
         "is not over the level's floor"},
        {"outside the building",
         [](engine::World& w) {
             test::Find(w, "Player").transform().SetPosition({500, 1, 500});
         },
         "is not over the level's floor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::testing::HeadlessWorld world;
        test::LoadBuildScene(world, 2);
        world.StepFrames(30, engine::testing::HeadlessWorld::kFrame);
        // Fatal and taken before the fault: if the scene already failed a check, a message found
        // later would prove nothing about the fault.
        ASSERT_EQ(app::Monkey::CheckWorld(world), "");
        c.breakIt(world);
        // The fault has to show after the game has run a frame with it in place, as it would in a
        // real run.
        world.StepFrames(1, engine::testing::HeadlessWorld::kFrame);
        const std::string what = app::Monkey::CheckWorld(world);
        // An empty expectation needs its own comparison, because find("") succeeds on any message.
        if (c.expected.empty())
            EXPECT_EQ(what, "");
        else
            EXPECT_NE(what.find(c.expected), std::string::npos) << what;
    }
}

// What a long run found, as the few inputs that set it off, replayed under the checks: two looks
// of 3e38 degrees in one frame summed to infinity, and the player's pose went NaN.
TEST(MonkeyFindings, LooksPastTheLargestFloatLeaveThePoseFinite) {
    test::TempFiles files("monkey");
    app::RunnerOptions options;
    options.headless = true;
    options.scene = 2;
    // Each number fits a float, whose largest value is about 3.4e38, but the pair in frame 700
    // adds up to 6e38. Frame 701 does the same with the sign turned, so an infinity kept from the
    // frame before would meet its opposite and give NaN.
    options.script = files.Write("finding.txt",
                                 "700 look 3e+38 0\n700 look 3e+38 1e+06\n"
                                 "701 look -3e+38 -3e+38\n701 look -3e+38 -5\n");
    int exitCode = -1;
    auto session = app::GameSession::Start(options, /*headless=*/true, exitCode);
    ASSERT_TRUE(session) << "exit code " << exitCode;
    // Runs on well past the looks at 700 and 701, so a pose that goes bad some frames later is
    // found as well.
    EXPECT_EQ(app::Monkey::RunChecked(*session, 900), "");
}

// A fault in a run: told with its frame and the last input, and the life's inputs written as a
// script that replays up to it.
TEST(MonkeyRun, AFaultIsToldWithItsFrameAndWrittenAsAScript) {
    struct Case {
        const char* name;
        std::function<void(engine::World&)> fault;
        std::string expected;
        bool guided = false;
    };
    const Case cases[] = {
        {"a broken pose in a guided life",
         [](engine::World& w) {
             // The lookup may give null, as random input can have led the life out of the scene
             // with the player.
             if (engine::GameObject* p = w.Find("Player"))
                 p->transform().SetLocalScale({0, std::numeric_limits<float>::infinity(), 0});
         },
         "'Player' has a world pose that is not finite", true},
        {"a broken pose",
         [](engine::World& w) {
             if (engine::GameObject* p = w.Find("Player"))
                 p->transform().SetLocalPosition({std::numeric_limits<float>::quiet_NaN(), 0, 0});
         },
         "'Player' has a world pose that is not finite"},
        {"a logged error", [](engine::World&) { engine::Log::Error("the monkey broke it"); },
         "an error was logged: the monkey broke it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFiles files("monkey");
        app::MonkeyOptions options;
        options.seed = 5;
        options.frames = 1000;
        options.firstScene = 2;
        options.scriptPath = (files.dir() / "fault.txt").string();
        options.guided = c.guided;
        // Puts the fault in at frame 400 alone, well inside the budget of 1000. The lambda holds
        // `c` by reference, which is fine because the run ends within this loop pass.
        options.afterFrame = [&](engine::World& w) {
            if (w.time().frameCount == 400) c.fault(w);
        };
        app::MonkeyReport report = app::Monkey(options).Run();
        ASSERT_TRUE(report.failure);
        const app::MonkeyFailure& f = *report.failure;
        // The fault must be found in the very frame it was made, not some frames later.
        EXPECT_EQ(f.frame, 400u);
        EXPECT_NE(f.what.find(c.expected), std::string::npos) << f.what;
        if (c.guided) {
            // The bot's inputs are not in the script: the run replays, from its seed.
            EXPECT_EQ(f.replay.rfind("build/src/app/abismo --monkey 5 --frames 400 ", 0), 0u)
                << f.replay;
            EXPECT_EQ(f.lastInput, "") << "the bot played up to the fault";
            continue;
        }
        // rfind with position 0 can match at the very start only, so this is a test for a prefix.
        EXPECT_EQ(f.lastInput.rfind("frame ", 0), 0u) << f.lastInput;
        // The command has to carry the life's world seed, the start scene and the frame of the
        // fault, so that the replay stops where the run failed.
        EXPECT_NE(f.replay.find("--seed " + std::to_string(report.lastLife.worldSeed) +
                                " --scene 2 --script " + options.scriptPath + " --frames 400"),
                  std::string::npos)
            << f.replay;
        ASSERT_EQ(f.scriptPath, options.scriptPath);
        engine::InputScript script;
        std::string error;
        ASSERT_TRUE(script.LoadFile(f.scriptPath, error)) << error;
        // Fatal, since back() below must not be called on an empty list.
        ASSERT_FALSE(script.commands().empty());
        // No input may be written for a frame after the fault.
        EXPECT_LE(script.lastFrame(), 400u);
        // Ties the message to the file: the input it reports must be the script's last command,
        // worded as InputScript describes it.
        EXPECT_NE(f.lastInput.find(engine::InputScript::Describe(script.commands().back())),
                  std::string::npos)
            << f.lastInput;
    }
}

}  // namespace
