#include "app/headless_runner.h"

#include <cstdio>
#include <memory>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/script/input_script.h"

namespace app {
namespace {
constexpr float kFrameTime = 1.0f / 60.0f;
constexpr uint64_t kDefaultFrames = 3600;  // one minute of game time
}  // namespace

int RunHeadless(const RunnerOptions& options) {
    engine::WorldConfig config;
    config.headless = true;
    config.seed = options.seed;
    config.assetsDir = options.assetsDir;
    engine::World world(config);

    std::unique_ptr<engine::TraceSink> trace;
    if (options.trace) {
        trace = std::make_unique<engine::TraceSink>(options.traceFile.empty() ? "-"
                                                                               : options.traceFile);
        if (!trace->ok()) {
            std::fprintf(stderr, "abismo: cannot write the trace to %s\n", options.traceFile.c_str());
            return 1;
        }
    }

    engine::InputScript script;
    std::string error;
    if (!options.script.empty() && !script.LoadFile(options.script, error)) {
        std::fprintf(stderr, "abismo: %s\n", error.c_str());
        return 1;
    }

    std::string path;
    int buildIndex = -1;
    if (!options.sceneFile.empty()) {
        path = options.sceneFile;
    } else {
        buildIndex = options.scene.value_or(0);
        const auto& list = world.scenes().buildList;
        if (buildIndex >= static_cast<int>(list.size())) {
            std::fprintf(stderr, "abismo: no scene with build index %d\n", buildIndex);
            return 2;
        }
        path = world.assetsDir() + "/" + list[static_cast<size_t>(buildIndex)];
    }
    if (!engine::SceneManager::LoadSceneFileNow(world, path, buildIndex, error)) {
        std::fprintf(stderr, "abismo: %s\n", error.c_str());
        return 2;
    }

    uint64_t frames = options.frames.value_or(kDefaultFrames);
    for (uint64_t frame = 1; frame <= frames && !world.quitRequested(); ++frame) {
        script.Feed(world, frame);
        world.StepFrame(kFrameTime);
    }
    engine::Log::Info("run ended after " + std::to_string(world.time().frameCount) + " frames");
    return 0;
}

}  // namespace app
