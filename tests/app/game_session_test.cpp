// The front ends' frame loop: an input script's commands are traced with the frames it names, and
// a script plays the same in a window, whose frames come at the wall clock's pace, as headless.
#include "app/game_session.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/frame_clock.h"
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

// A session that cannot find its first scene says why: the assets folder or its build list, not
// "no scene with build index 0" for a list that was never read.
TEST(GameSession, AMissingOrBrokenBuildListIsReportedAsSuch) {
    struct Case {
        const char* what;
        const char* buildList;  // scenes/build.json in the assets folder; null: no such file
        bool folder;            // whether the assets folder exists at all
        int scene;              // -1: a scene file instead
        const char* error;      // the message, {root} standing for the assets folder
    };
    const Case cases[] = {
        {"no folder", nullptr, false, 0, "abismo: {root}: no such assets folder\n"},
        {"no folder, a scene file", nullptr, false, -1, "abismo: {root}: no such assets folder\n"},
        {"no list", nullptr, true, 0, "abismo: {root}/scenes/build.json: no build list\n"},
        {"not json", "{\"scenes\": [", true, 0, "abismo: {root}/scenes/build.json:"},
        {"no array", R"({"scenes": "menu.json"})", true, 0,
         "abismo: {root}/scenes/build.json: expected a \"scenes\" array\n"},
        {"not a path", R"({"scenes": ["menu.json", 3]})", true, 0,
         "abismo: {root}/scenes/build.json: scene entries are file paths\n"},
        {"past the end", R"({"scenes": ["menu.json"]})", true, 1,
         "abismo: no scene with build index 1 (the build list has 1)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempFiles files;
        const std::string root = (files.dir() / "assets").string();
        if (c.folder) std::filesystem::create_directories(root + "/scenes");
        if (c.buildList) files.Write("assets/scenes/build.json", c.buildList);
        app::RunnerOptions options;
        options.assetsDir = root;
        if (c.scene >= 0)
            options.scene = c.scene;
        else
            options.sceneFile = files.Write("room.json", R"({"objects": []})");
        int exitCode = -1;
        ::testing::internal::CaptureStderr();
        auto session = app::GameSession::Start(options, /*headless=*/true, exitCode);
        const std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_FALSE(session);
        EXPECT_EQ(exitCode, 2);
        std::string expected = c.error;
        if (size_t at = expected.find("{root}"); at != std::string::npos)
            expected.replace(at, 6, root);
        EXPECT_EQ(printed.substr(0, expected.size()), expected) << printed;
    }
}

// "--trace -" is standard output, as a bare --trace is, and not a file named "-".
TEST(GameSession, TraceDashWritesTheTraceToStandardOutput) {
    test::TempFiles files;
    std::vector<std::string> words{"abismo", "--trace", "-", "--frames", "3"};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    app::RunnerOptions options;
    std::string error;
    ASSERT_TRUE(app::ParseRunnerOptions(int(argv.size()), argv.data(), options, error)) << error;
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(files.dir());  // where a file named "-" would land
    int exitCode = -1;
    ::testing::internal::CaptureStdout();
    {
        auto session = app::GameSession::Start(options, /*headless=*/true, exitCode);
        if (session) {
            app::FrameClock fixed;
            session->Run(session->frameLimit(3600), fixed);
            session->End();
        }
    }
    const std::string printed = ::testing::internal::GetCapturedStdout();
    std::filesystem::current_path(cwd);
    EXPECT_EQ(exitCode, 0);
    EXPECT_NE(printed.find("[frame 3] info: run ended after 3 frames\n"), std::string::npos)
        << printed;
    EXPECT_FALSE(std::filesystem::exists(files.dir() / "-"));
}

}  // namespace
