// desktop_runner.h — the game in a window: SDL2, OpenGL ES 3.0, keyboard, mouse and touch. Each
// display frame feeds the devices, then steps the world by the real frame time (a fixed 1/60 s
// while an input script runs, so it plays as it does headless); the world's render step draws
// and swaps. --screenshot FILE renders --frames N frames (120 by default) at a fixed 1/60 s each
// and writes the last one; with no display it renders through SDL's offscreen driver.
#pragma once

#include <string>

#include "app/runner_options.h"

namespace app {

struct DesktopOutcome {
    bool noDisplay = false;  // no screen to show on: the caller runs headless instead
    std::string reason;      // why there is no window (no display, or the error that ended it)
    int exitCode = 0;
};

DesktopOutcome RunDesktop(const RunnerOptions& options);

}  // namespace app
