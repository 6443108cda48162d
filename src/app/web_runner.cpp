#include "app/web_runner.h"

#include <emscripten.h>

#include <cstdio>
#include <string>

#include "app/desktop_runner.h"
#include "app/game_probe.h"

namespace app {
namespace {

// The page's one run. It outlives main(): the main loop unwinds main's stack.
DesktopRunner* page = nullptr;

void End(int exitCode) {
    std::fflush(stdout);
    std::fflush(stderr);
    // Ends the runtime too, which tells the page (Module.onExit).
    emscripten_force_exit(exitCode);
}

void Frame() {
    if (page->Step()) {
        // The page shows its loading words until the game's first picture is there to replace
        // them.
        static bool told = false;
        if (!told && page->framesDrawn() > 0) {
            told = true;
            EM_ASM({
                if (Module.firstFrameDrawn) Module.firstFrameDrawn();
            });
        }
        return;
    }
    emscripten_cancel_main_loop();
    const int exitCode = page->Finish().exitCode;
    End(exitCode);
}

}  // namespace

int RunWeb(const RunnerOptions& options) {
    page = new DesktopRunner;
    DesktopOutcome outcome;
    if (!page->Start(options, outcome)) {
        if (!outcome.reason.empty()) std::fprintf(stderr, "abismo: %s\n", outcome.reason.c_str());
        End(outcome.exitCode != 0 ? outcome.exitCode : 1);
        return outcome.exitCode;
    }
    // fps 0: the browser's animation frames; the loop never returns here.
    emscripten_set_main_loop(Frame, 0, 1);
    return 0;
}

}  // namespace app

extern "C" EMSCRIPTEN_KEEPALIVE const char* abismo_probe() {
    static std::string last;
    engine::World* world = app::page ? app::page->world() : nullptr;
    last = world ? app::GameProbe::Describe(*world) : "null";
    return last.c_str();
}
