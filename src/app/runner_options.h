// runner_options.h — the command line of the game executable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/photo_view.h"
#include "platform/settings/player_settings.h"

namespace app {

struct RunnerOptions {
    bool headless = false;
    std::optional<int> scene;        // build index; default 0
    std::string sceneFile;           // a scene file instead of a build index
    std::optional<uint64_t> frames;  // stop after this many frames
    uint64_t seed = 0x5eed;
    bool trace = false;
    std::string traceFile;  // "-" or empty: standard output
    std::string script;
    std::string screenshot;
    uint64_t screenshotEvery = 0;  // --screenshot-every K: also every K-th frame, numbered
    std::string record;            // headless sound to a WAV file
    std::string assetsDir;
    std::string settingsFile;  // the player's settings (see GameSession::Start)
    float renderScale = 0;     // desktop: the 3D view's share of the window; 0 chooses
    // desktop: --quality auto|low|high, over the player's graphics setting
    std::optional<engine::GraphicsQuality> quality;
    bool touch = false;  // desktop: the mouse plays as a finger on the touch controls
    int windowWidth = 1280, windowHeight = 720;  // desktop: --window WxH (a phone: 844x390)
    std::optional<PhotoView> view;               // desktop: draw from this pose (--view)
    bool autoplay = false;                       // the bot plays the game through
    bool reckless = false;                       // ... walking at Morvane until the game is over
    std::optional<uint64_t> monkeySeed;          // --monkey SEED: random play, checked every frame
    bool check = false;                          // --check: the monkey's checks on a headless run
    bool help = false;
    bool version = false;
};

// False with a message on a malformed command line. A value follows its option as the next word
// or after '=' (--scene 2, --scene=2).
bool ParseRunnerOptions(int argc, char** argv, RunnerOptions& out, std::string& error);
// The one-paragraph synopsis printed under a command-line error.
std::string RunnerUsage();
// --help: the synopsis, every option with its meaning, and the exit codes.
std::string RunnerHelp();
// The name of the picture of `frame` in a --screenshot-every run: the frame, six digits at least,
// before the extension ("shots/run.png", 1200: "shots/run-001200.png").
std::string NumberedScreenshot(const std::string& file, uint64_t frame);
// --version: the game's name and version, one line.
std::string RunnerVersion();

}  // namespace app
