// desktop_runner.h — the game in a window: SDL2, OpenGL ES 3.0, keyboard, mouse and touch. Each
// display frame feeds the devices, then steps the world by the real frame time (a fixed 1/60 s
// while an input script runs, so it plays as it does headless); the world's render step draws
// and swaps. --screenshot FILE renders --frames N frames (120 by default) at a fixed 1/60 s each
// and writes the last one; with no display it renders through SDL's offscreen driver.
//
// The run is a start, one call of Step per display frame and a finish, so that a front end whose
// frames are called back (a browser's animation frames) drives the same run as the desktop's
// own loop in RunDesktop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/runner_options.h"

namespace engine {
class World;
}

namespace app {

struct DesktopOutcome {
    bool noDisplay = false;  // no screen to show on: the caller runs headless instead
    std::string reason;      // why there is no window (no display, or the error that ended it)
    int exitCode = 0;
};

class DesktopRunner {
public:
    DesktopRunner();
    ~DesktopRunner();
    DesktopRunner(const DesktopRunner&) = delete;
    DesktopRunner& operator=(const DesktopRunner&) = delete;

    // Opens the window, the renderer and the session. False, with `outcome` saying why, when
    // the run cannot start.
    bool Start(const RunnerOptions& options, DesktopOutcome& outcome);
    // One display frame: the devices' events, the bot's turn and the world's frame, which draws
    // and swaps. False, with no frame run, once the run is over: its frames run, the game quit
    // or the window closed.
    bool Step();
    // Ends the run (the picture of a --screenshot run that ended early, the session's last
    // line) and gives its outcome.
    DesktopOutcome Finish();

    // The running world, or null before Start and after Finish.
    engine::World* world();
    // Frames drawn and swapped so far in this run.
    uint64_t framesDrawn() const;

private:
    struct Run;
    std::unique_ptr<Run> run_;
};

// The whole run in the desktop's own loop.
DesktopOutcome RunDesktop(const RunnerOptions& options);

}  // namespace app
