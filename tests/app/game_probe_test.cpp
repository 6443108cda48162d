// The probe a browser test reads the game through: it must follow the scene, the player's walk,
// turn and tilt and the pause as the game itself has them, frame by frame.
#include "app/game_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "app/game_session.h"
#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_system.h"
#include "support/temp_files.h"

namespace {

using nlohmann::json;

// Starts headless sessions from small input scripts, runs them to chosen frames and checks the
// JSON the probe gives there against the scene, the script and the UI system. A run owns its
// session and clock, and reading a frame advances that session, so frames have to be asked for in
// rising order. A session that fails to start stays null, and the tests leave that case before
// reading. Movement is judged by comparing two readings, so no test depends on where in the level
// the player stands.
struct ProbedRun {
    std::unique_ptr<app::GameSession> session;
    app::FrameClock clock;

    // gtest's fatal ASSERT macros return from the function and so cannot be used in a constructor;
    // a failed start is recorded here and the caller has to test the session.
    ProbedRun(int scene, const std::string& script) {
        app::RunnerOptions options;
        options.scene = scene;
        options.script = script;
        int exitCode = -1;
        session = app::GameSession::Start(options, /*headless=*/true, exitCode);
        EXPECT_TRUE(session) << "exit code " << exitCode;
    }
    // Runs up to frame `frame` and reads the probe there.
    json At(uint64_t frame) {
        engine::World& world = session->world();
        // Run takes a number of frames, not a target: with the world at frame 310, At(340) runs 30
        // more. The subtraction is unsigned, so a frame already passed would wrap to a huge count.
        session->Run(frame - world.time().frameCount, clock);
        // Catches a run that stopped short, where the reading would belong to an earlier frame
        // than the test believes.
        EXPECT_EQ(world.time().frameCount, frame);
        return json::parse(app::GameProbe::Describe(world));
    }
};

struct SceneCase {
    int buildIndex;
    const char* name;
    bool player;
};

TEST(GameProbe, NamesTheSceneAndHasAPlayerOnlyWhereOneIsInTheScene) {
    test::TempFiles files;
    const std::string none = files.Write("none.txt", "");
    for (const SceneCase& c : {SceneCase{0, "main_menu", false}, SceneCase{1, "intro", false},
                               SceneCase{2, "game", true}}) {
        SCOPED_TRACE(c.name);
        ProbedRun run(c.buildIndex, none);
        // Goes on to the next scene, so one that fails to start does not hide the results of the
        // others.
        if (!run.session) continue;
        json probe = run.At(3);
        EXPECT_EQ(probe["frame"], 3);
        EXPECT_EQ(probe["scene"], c.name);
        EXPECT_EQ(probe["sceneIndex"], c.buildIndex);
        EXPECT_FALSE(probe["paused"].get<bool>());
        EXPECT_EQ(probe["player"].is_object(), c.player) << probe.dump();
    }
}

// Distance on the ground plane; y is left out, so a change of height does not count as walking.
// From x 1, z 2 to x 4, z 6 gives 5.
double Walked(const json& from, const json& to) {
    return std::hypot(to["x"].get<double>() - from["x"].get<double>(),
                      to["z"].get<double>() - from["z"].get<double>());
}

// The shorter way round between two headings, from 0 to 180 degrees. Yaw 350 to yaw 10 differs by
// 340, and the smaller of 340 and 20 is 20.
double Turned(const json& from, const json& to) {
    double d = std::fmod(std::abs(to["yaw"].get<double>() - from["yaw"].get<double>()), 360.0);
    return std::min(d, 360.0 - d);
}

TEST(GameProbe, FollowsThePlayersWalkTurnAndThePause) {
    test::TempFiles files;
    // Control comes back after the wake-up at about frame 253.
    const std::string script = files.Write("s.txt",
                                           "270 move 0 1\n"
                                           "300 move 0 0\n"
                                           "320 look 30 0\n"
                                           "321 look 0 0\n"
                                           "325 look 0 -20\n"
                                           "326 look 0 0\n"
                                           "360 press Escape\n"
                                           "400 tap 640 340\n");
    ProbedRun run(2, script);
    if (!run.session) return;
    // The baseline is read after control has come back and before the first command at frame 270.
    const json start = run.At(265);
    // Fatal, because the comparisons below index into the player, which throws when the value is
    // null.
    ASSERT_TRUE(start["player"].is_object()) << start.dump();
    const json walked = run.At(310);
    EXPECT_GT(Walked(start["player"], walked["player"]), 0.5) << walked.dump();
    EXPECT_LT(Turned(start["player"], walked["player"]), 1.0) << "walking ahead turns nothing";
    EXPECT_GE(walked["player"]["yaw"].get<double>(), 0.0);
    EXPECT_LT(walked["player"]["yaw"].get<double>(), 360.0);

    const json turned = run.At(340);
    // The look lasts one frame, 320 to 321. The bound asks for a clear turn and not for an exact
    // angle, so it does not pin how look units map to degrees.
    EXPECT_GT(Turned(walked["player"], turned["player"]), 5.0) << turned.dump();
    EXPECT_LT(Walked(walked["player"], turned["player"]), 0.2) << "standing still";
    // The head tilts down with the look's downward stroke; walking left it level.
    EXPECT_NEAR(walked["player"]["pitch"].get<double>(), start["player"]["pitch"].get<double>(),
                0.1);
    // Looking down lowers the pitch: the stroke of -20 at frame 325 must take off more than 5
    // degrees.
    EXPECT_LT(turned["player"]["pitch"].get<double>(),
              walked["player"]["pitch"].get<double>() - 5.0)
        << turned.dump();
    EXPECT_FALSE(turned["paused"].get<bool>());

    EXPECT_TRUE(turned["touch"].is_object()) << "the controls show while the player walks";

    const json paused = run.At(380);
    EXPECT_TRUE(paused["paused"].get<bool>()) << paused.dump();
    EXPECT_TRUE(paused["touch"].is_null()) << "the pause screen hides the controls";
    // The tap at frame 400 lands on the pause screen and must end the pause that Escape began at
    // frame 360.
    const json resumed = run.At(420);
    EXPECT_FALSE(resumed["paused"].get<bool>()) << resumed.dump();
}

// A browser test taps where the probe says a button is: a tap at the middle of each must press
// that very button, in every scene, including when the pause screen is over the game.
TEST(GameProbe, EachButtonItReportsIsTheOneATapAtItsMiddlePresses) {
    test::TempFiles files;
    const std::string none = files.Write("none.txt", "");
    const std::string pause = files.Write("pause.txt", "300 press Escape\n");
    struct Case {
        int buildIndex;
        std::string script;
        uint64_t frame;
        const char* aButtonText;
    };
    // The frame must be one where the named button is up: the pause case presses Escape at 300,
    // after the wake-up, and reads at 320.
    for (const Case& c : {Case{0, none, 3, "Play"}, Case{1, none, 3, "Tap to continue"},
                          Case{2, pause, 320, "Resume"}}) {
        SCOPED_TRACE(c.aButtonText);
        ProbedRun run(c.buildIndex, c.script);
        if (!run.session) continue;
        json probe = run.At(c.frame);
        engine::World& world = run.session->world();
        auto& ui = world.GetFacility<engine::UISystem>();
        EXPECT_EQ(probe["screen"]["w"].get<float>(), ui.screenSize().x);
        // Without this an empty button list would pass, since the loop's checks would not run at
        // all.
        bool found = false;
        for (const json& b : probe["buttons"]) {
            found = found || b["text"] == c.aButtonText;
            // x and y are the corner with the smallest coordinates, so half the size is added: x
            // 100 with w 40 gives 120.
            const engine::Vector2 middle{b["x"].get<float>() + b["w"].get<float>() / 2,
                                         b["y"].get<float>() + b["h"].get<float>() / 2};
            engine::Button* hit = ui.ButtonAt(middle);
            // Fatal, as the next line dereferences the hit.
            ASSERT_NE(hit, nullptr) << b.dump();
            EXPECT_EQ(hit->gameObject().name(), b["name"]) << b.dump();
        }
        EXPECT_TRUE(found) << probe["buttons"].dump();
    }
}

}  // namespace
