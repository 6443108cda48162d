// web_runner.h — the game in a browser tab. The browser owns the loop: each animation frame
// (requestAnimationFrame) runs one display frame of the desktop runner, so a frame takes the
// real time since the last one, or the fixed 1/60 s of a script or the bot, as in a window.
// The page (src/app/web/shell.html) shows what the game writes to stderr as an error (a failed
// start, a scene that did not load) over the canvas, and hears the run's exit code when it ends.
// abismo_probe(), exported to the page, returns GameProbe::Describe of the running world.
#pragma once

#include "app/runner_options.h"

namespace app {

// Starts the run; the browser calls its frames from then on. Returns only when the run could
// not start, with its exit code.
int RunWeb(const RunnerOptions& options);

}  // namespace app
