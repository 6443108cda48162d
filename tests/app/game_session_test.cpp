// The front ends' frame loop: an input script's commands are traced with the frames it names, and
// a script plays the same in a window, whose frames come at the wall clock's pace, as headless.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/frame_clock.h"
#include "app/game_session.h"
#include "support/temp_files.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs the game from the menu with `script` and returns its trace.
std::string TraceOf(test::TempFiles& files, const std::string& script, app::FrameClock& clock,
                    const std::string& name) {
    app::RunnerOptions options;
    options.script = script;
    options.trace = true;
    options.traceFile = (files.dir() / name).string();
    int exitCode = -1;
    {
        auto session = app::GameSession::Start(options, /*headless=*/true, exitCode);
        EXPECT_TRUE(session) << "exit code " << exitCode;
        if (!session) return {};
        session->Run(session->frameLimit(3600), clock, [] { return true; });
        session->End();
    }
    return ReadAll(options.traceFile);
}

TEST(GameSession, ScriptCommandsAndWhatTheyCauseAreTracedInTheFrameTheScriptNames) {
    test::TempFiles files;
    // The menu's Credits button, then its Back button, and a key nothing reads.
    std::string script =
        files.Write("s.txt", "1 press C\n12 tap 640 410\n20 tap 640 560\n25 quit\n");
    app::FrameClock fixed;
    std::string trace = TraceOf(files, script, fixed, "trace.txt");
    for (const char* line : {
             "[frame 1] info: script line 1: press C\n",
             "[frame 12] info: button 'Menu Canvas/Main Panel/Credits Button' pressed\n",
             "[frame 12] info: script line 2: tap 640 410\n",
             "[frame 20] info: button 'Menu Canvas/Credits Panel/Back Button' pressed\n",
             "[frame 20] info: script line 3: tap 640 560\n",
             "[frame 25] info: script line 4: quit\n",
             "[frame 25] info: run ended after 25 frames\n",
         })
        EXPECT_NE(trace.find(line), std::string::npos) << "no line " << line << "in\n" << trace;
}

// A wall clock whose frames come unevenly, as a busy desktop's do.
std::function<double()> UnevenSeconds() {
    auto t = std::make_shared<double>(0);
    auto n = std::make_shared<int>(0);
    return [t, n] {
        const double steps[] = {0.004, 0.033, 0.016, 0.051, 0.009};
        *t += steps[(*n)++ % 5];
        return *t;
    };
}

TEST(GameSession, AScriptPlaysTheSameOnTheDesktopsClockAsHeadless) {
    test::TempFiles files;
    // Menu, intro, the wake-up, a pause and back to the menu: the wake-up's length in frames
    // decides whether the script's pause finds control given back.
    std::string script =
        std::string(ABISMO_SOURCE_DIR) + "/assets/scripts/menu_to_game_and_back.txt";
    app::RunnerOptions options;
    options.script = script;
    app::FrameClock headless;
    app::FrameClock desktop = app::FrameClock::ForDesktop(options, UnevenSeconds());
    ASSERT_TRUE(desktop.fixed());
    std::string expected = TraceOf(files, script, headless, "headless.txt");
    std::string got = TraceOf(files, script, desktop, "desktop.txt");
    ASSERT_NE(expected.find("] info: time scale 0.00"), std::string::npos) << expected;
    EXPECT_EQ(got, expected);
}

TEST(FrameClock, TheDesktopStepsByTheWallClockUnlessAScriptTheBotOrAScreenshotRuns) {
    struct Case {
        const char* script;
        const char* screenshot;
        bool autoplay;
        std::vector<float> steps;
    };
    const float f = app::FrameClock::kFixedStep;
    const Case cases[] = {
        {"", "", false, {0.033f, 0.016f, 0.051f}},  // after the 0.004 s read when it is made
        {"run.txt", "", false, {f, f, f}},
        {"", "shot.png", false, {f, f, f}},
        {"", "", true, {f, f, f}},
        {"run.txt", "shot.png", false, {f, f, f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("script '") + c.script + "', screenshot '" + c.screenshot +
                     "', autoplay " + (c.autoplay ? "on" : "off"));
        app::RunnerOptions options;
        options.script = c.script;
        options.screenshot = c.screenshot;
        options.autoplay = c.autoplay;
        app::FrameClock clock = app::FrameClock::ForDesktop(options, UnevenSeconds());
        for (float step : c.steps) EXPECT_NEAR(clock.Next(), step, 1e-6f);
    }
}

}  // namespace
