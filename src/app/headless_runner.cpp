#include "app/headless_runner.h"

#include <cstdio>

#include "app/game_session.h"

namespace app {
namespace {
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr uint64_t kDefaultFrames = 3600;  // one minute of game time
}  // namespace

int RunHeadless(const RunnerOptions& options) {
    if (!options.screenshot.empty())
        std::fprintf(stderr, "abismo: --screenshot needs the window front end; none taken\n");
    int exitCode = 0;
    auto session = GameSession::Start(options, /*headless=*/true, exitCode);
    if (!session) return exitCode;
    engine::World& world = session->world();
    uint64_t frames = session->frameLimit(kDefaultFrames);
    for (uint64_t frame = 1; frame <= frames && !world.quitRequested(); ++frame) {
        session->FeedInputs(frame);
        world.StepFrame(kFrameTime);
    }
    session->End();
    return 0;
}

}  // namespace app
