// headless_runner.h — runs the game's frame loop with no window, GPU or sound card.
#pragma once

#include "app/runner_options.h"

namespace app {

// Exit code: 0 on a clean run, 2 when the first scene does not load, 1 on a bad script or
// recording, 3 when the bot did not finish.
int RunHeadless(const RunnerOptions& options);

}  // namespace app
