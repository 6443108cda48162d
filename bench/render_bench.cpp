// render_bench.cpp — frames per second and draw calls of a scene drawn at 1280 x 720 through the
// GL renderer, offscreen (SDL's offscreen driver: EGL with Mesa's software GL ES where there is
// no GPU). Each frame is a whole world step with its render, finished on the GPU side.
//   render_bench [SCENE.json] [--passes] [--benchmark_...]
// --passes also prints each pass's median milliseconds ("pass depth: X"): once the 3D view
// shows, one frame drawn again 100 times, the GL work finished after every pass.
// The scene defaults to the game scene, or the test room while the game scene has nothing to
// draw. Prints, one per line, "fps: X" and "draw_calls: Y" after the benchmark's own report.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/scene_manager.h"
#include "platform/core/world.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/render_scene.h"
#include "platform/ui/touch_controls.h"
#include "platform/window/game_window.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
const std::string kRoot = ABISMO_SOURCE_DIR;

// Keeps the per-frame time the benchmark measured.
class FrameTimeReporter : public benchmark::ConsoleReporter {
public:
    // No colour codes: the figures below stay plain lines for scripts.
    FrameTimeReporter() : ConsoleReporter(OO_Tabular) {}
    double secondsPerFrame = 0;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                secondsPerFrame =
                    r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
};

// Something to draw: a camera and at least one mesh.
bool Drawable(engine::World& world) {
    engine::RenderScene scene;
    scene.Gather(world, float(kWidth) / kHeight);
    return scene.view().hasCamera && !scene.world().instances.empty();
}

std::unique_ptr<engine::World> Load(const std::string& path, std::string& error) {
    auto world = std::make_unique<engine::World>();
    if (!engine::SceneManager::LoadSceneFileNow(*world, path, -1, error)) return nullptr;
    return world;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bool passes = false;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--passes")
            passes = true;
        else
            args.push_back(argv[i]);
    }
    const bool defaultScene = args.empty();
    std::string scenePath = defaultScene ? kRoot + "/assets/scenes/game.json" : args[0];

    engine::GameWindow window;
    engine::WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.vsync = false;
    options.hidden = true;
    options.resizable = false;
    options.drivers = {"offscreen", ""};
    std::string error;
    if (!window.Open(options, error)) {
        std::fprintf(stderr, "render_bench: no GL ES 3.0 context: %s\n", error.c_str());
        return 1;
    }
    engine::GlRenderer renderer;
    if (!renderer.Init(kRoot + "/assets", error)) {
        std::fprintf(stderr, "render_bench: %s\n", error.c_str());
        return 1;
    }

    std::unique_ptr<engine::World> world = Load(scenePath, error);
    if (defaultScene && (!world || !Drawable(*world))) {
        scenePath = kRoot + "/assets/scenes/test/render_room.json";
        world.reset();
        world = Load(scenePath, error);
    }
    if (!world) {
        std::fprintf(stderr, "render_bench: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "render_bench: %s\n", scenePath.c_str());
    engine::TouchControls::Of(*world);
    world->SetRenderCallback([&] {
        renderer.Render(*world, kWidth, kHeight);
        glFinish();
        window.Swap();
    });
    world->StepFrames(30, 1.0f / 60);  // warm up: the bake, the font atlases, the driver

    benchmark::RegisterBenchmark("RenderFrame",
                                 [&](benchmark::State& state) {
                                     for (auto _ : state) world->StepFrame(1.0f / 60);
                                     state.counters["draw_calls"] = renderer.stats().drawCalls;
                                     state.counters["instances"] = renderer.stats().instances;
                                 })
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3.0);

    FrameTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    world->SetRenderCallback(nullptr);
    std::printf("fps: %.1f\n", reporter.secondsPerFrame > 0 ? 1.0 / reporter.secondsPerFrame : 0.0);
    std::printf("draw_calls: %d\n", renderer.stats().drawCalls);

    if (passes) {
        // The world stands still: the same frame drawn again and again, so that runs compare.
        constexpr int kFrames = 100;
        constexpr int kCount = int(engine::RenderPassId::Count);
        std::vector<float> ms[kCount];
        renderer.settings.timePasses = true;
        // Past any black screen first (the opening cutscene): up to 30 s of world time.
        world->SetRenderCallback([&] {
            renderer.Render(*world, kWidth, kHeight);
            window.Swap();
        });
        for (int f = 0; f < 30 * 60; ++f) {
            world->StepFrame(1.0f / 60);
            if (renderer.stats().passMs[int(engine::RenderPassId::Lit)] > 0) break;
        }
        world->StepFrames(60, 1.0f / 60);
        world->SetRenderCallback(nullptr);
        for (int f = 0; f < kFrames; ++f) {
            renderer.Render(*world, kWidth, kHeight);
            for (int p = 0; p < kCount; ++p) ms[p].push_back(renderer.stats().passMs[p]);
            window.Swap();
        }
        float total = 0;
        for (int p = 0; p < kCount; ++p) {
            std::nth_element(ms[p].begin(), ms[p].begin() + kFrames / 2, ms[p].end());
            total += ms[p][kFrames / 2];
            std::printf("pass %s: %.2f\n", engine::RenderPassName(engine::RenderPassId(p)),
                        ms[p][kFrames / 2]);
        }
        std::printf("pass total: %.2f\n", total);
    }
    return 0;
}
