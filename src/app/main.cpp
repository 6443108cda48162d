// main.cpp — the game executable: the desktop front end when a display is there, otherwise (or
// with --headless) the headless runner, which runs the same frame loop with null backends. In a
// browser the page is the display, and its animation frames drive the loop (the web runner).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/desktop_runner.h"
#include "app/headless_runner.h"
#include "app/monkey.h"
#include "app/runner_options.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "app/web_runner.h"
#endif

int main(int argc, char** argv) {
    app::RunnerOptions options;
    std::string error;
    if (!app::ParseRunnerOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "abismo: %s\n%s", error.c_str(), app::RunnerUsage().c_str());
        return 1;
    }
    if (options.help) {
        std::fputs(app::RunnerHelp().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::fputs(app::RunnerVersion().c_str(), stdout);
        return 0;
    }
    if (options.monkeySeed) return app::RunMonkey(options);  // always headless
    if (options.check) return app::RunHeadlessChecked(options);
#ifdef __EMSCRIPTEN__
    // In a browser the page's animation frames drive the run; headless runs (under node, say)
    // keep the loop of their own.
    if (!options.headless) return app::RunWeb(options);
#endif
    if (!options.headless) {
        app::DesktopOutcome outcome = app::RunDesktop(options);
        if (!outcome.noDisplay) {
            // A display whose window or GL context cannot be made is an error, not a quiet
            // headless run.
            if (!outcome.reason.empty())
                std::fprintf(stderr, "abismo: %s\n", outcome.reason.c_str());
            return outcome.exitCode;
        }
        std::fprintf(stderr, "abismo: no display (%s); running headless\n", outcome.reason.c_str());
    }
    const int exitCode = app::RunHeadless(options);
#ifdef __EMSCRIPTEN__
    // The page keeps the runtime after main returns: the exit code must end it to reach the page.
    std::fflush(stdout);
    emscripten_force_exit(exitCode);
#endif
    return exitCode;
}
