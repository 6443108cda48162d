// render_bench.cpp — frames per second and draw calls of a scene drawn at 1280 x 720 through the
// GL renderer at each quality level, offscreen (SDL's offscreen driver: EGL with Mesa's software
// GL ES where there is no GPU), at the default render scale. Each frame is a whole world step
// with its render and swap, as the game's loop runs them, in play (past any cutscene that owns
// the screen).
//   render_bench [SCENE.json] [--passes] [--benchmark_...]
// --passes also prints each pass's median milliseconds at each level ("pass low depth: X"):
// once the 3D view shows, one frame drawn again 100 times, the GL work finished after every pass.
// The scene defaults to the game scene, or the test room while the game scene has nothing to
// draw. Prints, one per line after the benchmark's own report, "fps_<level>: X" and
// "draw_calls_<level>: Y" next to their goals, and the frame time of one rasterizer thread
// (LP_NUM_THREADS=1, a run of its own) at each level, "frame_ms_1_thread_<level>: X", with
// what the frame's two threads were busy for: "main_thread_ms_1_thread_<level>" (the game, the
// renderer's set-up and Mesa's vertex work and binning) and "rasterizer_ms_1_thread_<level>"
// (llvmpipe's rasterizer thread: the pixels). The larger of the two bounds the frame; a frame
// well above both waits between them.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/core/scene_manager.h"
#include "platform/core/world.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/render_scene.h"
#include "platform/ui/touch_controls.h"
#include "platform/ui/ui_system.h"
#include "platform/window/game_window.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
const std::string kRoot = ABISMO_SOURCE_DIR;

// Keeps the per-frame time the benchmark measured.
constexpr engine::QualityLevel kLevels[] = {engine::QualityLevel::Low, engine::QualityLevel::High};
// Goals on software GL: low keeps 60 fps within 300 draw calls; one rasterizer thread at the
// default scale keeps 12 ms a frame.
constexpr double kLowFpsGoal = 60, kOneThreadMsGoal = 12;
constexpr int kDrawCallGoal = 300;

// Keeps the per-frame time the benchmark measured, by the benchmark's name.
class FrameTimeReporter : public benchmark::ConsoleReporter {
public:
    // No colour codes: the figures below stay plain lines for scripts.
    FrameTimeReporter() : ConsoleReporter(OO_Tabular) {}
    std::vector<std::pair<std::string, double>> secondsPerFrame;
    double SecondsPerFrame(const std::string& name) const {
        for (const auto& [n, s] : secondsPerFrame)
            if (n == name) return s;
        return 0;
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                secondsPerFrame.emplace_back(
                    r.run_name.function_name,
                    r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit));
    }
};

std::string BenchName(engine::QualityLevel level) {
    return std::string("RenderFrame_") + engine::QualityLevelName(level);
}

// Something to draw: a camera and at least one mesh.
bool Drawable(engine::World& world) {
    engine::RenderScene scene;
    scene.Gather(world, float(kWidth) / kHeight);
    return scene.view().hasCamera && !scene.world().instances.empty();
}

// CPU seconds spent so far by this process's threads named `prefix`* (llvmpipe names its
// rasterizer threads "llvmpipe-N"), from /proc; 0 where there is no /proc.
double ThreadsCpuSeconds(const std::string& prefix) {
    namespace fs = std::filesystem;
    std::error_code ec;
    double ticks = 0;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task", ec)) {
        std::ifstream statFile(task.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(statFile)), {});
        // pid (comm) state ... with utime and stime the 14th and 15th fields; comm may hold
        // spaces, so the fields are counted from its closing parenthesis.
        const size_t open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        if (stat.compare(open + 1, prefix.size(), prefix) != 0) continue;
        std::istringstream fields(stat.substr(close + 2));
        std::string field;
        double utime = 0, stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14) utime = std::stod(field);
            if (i == 15) stime = std::stod(field);
        }
        ticks += utime + stime;
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

double MainThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::unique_ptr<engine::World> Load(const std::string& path, std::string& error) {
    auto world = std::make_unique<engine::World>();
    if (!engine::SceneManager::LoadSceneFileNow(*world, path, -1, error)) return nullptr;
    return world;
}

}  // namespace

int main(int argc, char** argv) {
    // The single-thread figure needs a rasterizer started with one thread: a run of its own.
    const bool oneThreadChild = argc > 1 && std::string(argv[1]) == "--one-thread-child";
    std::string childArgs;
    if (oneThreadChild) {
        for (int i = 2; i < argc; ++i) argv[i - 1] = argv[i];
        --argc;
    } else {
        for (int i = 1; i < argc; ++i)
            if (std::string(argv[i]) != "--passes") childArgs += " '" + std::string(argv[i]) + "'";
    }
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
        // Said, so that figures of the test room are not read as the game's (a copy of the
        // bench without the assets beside it cannot load the game's materials).
        std::fprintf(stderr, "render_bench: the game scene %s; the test room instead\n",
                     world ? "has nothing to draw" : ("does not load: " + error).c_str());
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
    // As the game's own loop draws: render and swap, no wait for the GPU side in between, so
    // the next frame's step and set-up run while the rasterizer finishes this one's last pixels.
    world->SetRenderCallback([&] {
        renderer.Render(*world, kWidth, kHeight);
        window.Swap();
    });
    world->StepFrames(30, 1.0f / 60);  // warm up: the bake, the font atlases, the driver
    // Then on into play: the frames measured are the player's own, HUD and touch controls
    // showing, whatever the machine's speed. Measured from the start, they were the wake-up's
    // fade-in (no HUD, no controls) or the play after it, as many of each as the benchmark's
    // iteration count happened to take.
    const engine::UISystem& ui = world->GetFacility<engine::UISystem>();
    for (int f = 0; f < 30 * 60 && ui.cutsceneOwnsScreen(); ++f) world->StepFrame(1.0f / 60);

    // Each level at the default scale (the player's setting at Auto), as Auto would draw it.
    int drawCalls[std::size(kLevels)] = {};
    // Per frame, the CPU time of the main thread and of the rasterizer's threads.
    double mainMs[std::size(kLevels)] = {}, rasterMs[std::size(kLevels)] = {};
    for (size_t i = 0; i < std::size(kLevels); ++i) {
        const engine::QualityLevel level = kLevels[i];
        benchmark::RegisterBenchmark(
            BenchName(level).c_str(),
            [&, level, i](benchmark::State& state) {
                renderer.settings.autoLevel = level;
                world->StepFrames(10, 1.0f / 60);  // its shaders built
                glFinish();                        // the warm-up's pixels are not counted
                const double main0 = MainThreadCpuSeconds(),
                             raster0 = ThreadsCpuSeconds("llvmpipe-");
                for (auto _ : state) world->StepFrame(1.0f / 60);
                glFinish();
                const double frames = double(state.iterations());
                mainMs[i] = (MainThreadCpuSeconds() - main0) * 1000 / frames;
                rasterMs[i] = (ThreadsCpuSeconds("llvmpipe-") - raster0) * 1000 / frames;
                drawCalls[i] = renderer.stats().drawCalls;
                state.counters["draw_calls"] = drawCalls[i];
                state.counters["instances"] = renderer.stats().instances;
                state.counters["shadow_maps"] = renderer.stats().shadowMaps;
            })
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(oneThreadChild ? 2.0 : 3.0);
    }

    FrameTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    world->SetRenderCallback(nullptr);
    for (size_t i = 0; i < std::size(kLevels); ++i) {
        const char* name = engine::QualityLevelName(kLevels[i]);
        const double s = reporter.SecondsPerFrame(BenchName(kLevels[i]));
        if (oneThreadChild) {
            if (i == 0)
                std::printf("frame_ms_1_thread_%s: %.2f  (goal <= %.0f)\n", name, s * 1000,
                            kOneThreadMsGoal);
            else
                std::printf("frame_ms_1_thread_%s: %.2f  (measured)\n", name, s * 1000);
            if (s > 0) {
                std::printf("main_thread_ms_1_thread_%s: %.2f  (measured)\n", name, mainMs[i]);
                std::printf("rasterizer_ms_1_thread_%s: %.2f  (measured)\n", name, rasterMs[i]);
            }
            continue;
        }
        const double fps = s > 0 ? 1.0 / s : 0.0;
        if (i == 0) {
            std::printf("fps_%s: %.1f  (goal >= %.0f)\n", name, fps, kLowFpsGoal);
            std::printf("draw_calls_%s: %d  (goal <= %d)\n", name, drawCalls[i], kDrawCallGoal);
        } else {
            std::printf("fps_%s: %.1f  (measured)\n", name, fps);
            std::printf("draw_calls_%s: %d  (measured)\n", name, drawCalls[i]);
        }
    }
    if (oneThreadChild) return 0;
    std::fflush(stdout);
    // The child's own report is left out; its figures go to this run's output.
    const std::string child = "LP_NUM_THREADS=1 '" + std::string(argv[0]) + "' --one-thread-child" +
                              childArgs + " 2>/dev/null | grep '_ms_1_thread_'";
    if (std::system(child.c_str()) != 0)
        std::fprintf(stderr, "render_bench: the one-thread run failed\n");

    if (passes) {
        // The world stands still: the same frame drawn again and again, so that runs compare.
        constexpr int kFrames = 100;
        constexpr int kCount = int(engine::RenderPassId::Count);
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
        for (engine::QualityLevel level : kLevels) {
            renderer.settings.autoLevel = level;
            std::vector<float> ms[kCount];
            for (int f = 0; f < kFrames; ++f) {
                renderer.Render(*world, kWidth, kHeight);
                for (int p = 0; p < kCount; ++p) ms[p].push_back(renderer.stats().passMs[p]);
                window.Swap();
            }
            float total = 0;
            for (int p = 0; p < kCount; ++p) {
                std::nth_element(ms[p].begin(), ms[p].begin() + kFrames / 2, ms[p].end());
                total += ms[p][kFrames / 2];
                std::printf("pass %s %s: %.2f\n", engine::QualityLevelName(level),
                            engine::RenderPassName(engine::RenderPassId(p)), ms[p][kFrames / 2]);
            }
            std::printf("pass %s total: %.2f\n", engine::QualityLevelName(level), total);
        }
    }
    return 0;
}
