// scene_bench — what a big scene file costs to load and to unload. Prints, one per line:
//   flat_100k_seconds   a scene of 100,000 root objects (one component each, every tenth holding
//                       a reference to another root by name): parse, build, adopt, one frame, and
//                       the unload by the next load
//   deep_256_ms         a chain of 256 nested objects, the deepest a scene may nest, loaded
//   deep_refused_ms     a chain of 10,000 nested objects, refused with an error
//
// Method: each figure is the median of Google Benchmark repetitions of the whole load, with the
// scene text made in memory and written to a temporary file first (the real load path reads a
// file). The world is made anew for every load, outside the timed part.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "median_reporter.h"
#include "platform/core/scene_manager.h"
#include "platform/testing/headless_world.h"

namespace {

class Crate : public engine::Component {
public:
    int weight = 0;
    engine::Ref<engine::GameObject> next;
    static void Reflect(engine::TypeBuilder<Crate>& type) {
        type.Field("weight", &Crate::weight);
        type.Field("next", &Crate::next);
    }
};

std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("scene_bench_" + std::to_string(getpid()) + "_" + name))
        .string();
}

std::string WriteFlat(int objects) {
    std::string text = R"({"objects": [)";
    for (int i = 0; i < objects; ++i) {
        if (i) text += ",\n";
        text += R"({"name": "Crate )" + std::to_string(i) + R"(", "position": [)" +
                std::to_string(i % 100) + ", 0, " + std::to_string(i / 100) +
                R"(], "components": [{"type": "Crate", "weight": )" + std::to_string(i % 7);
        if (i % 10 == 0) text += R"(, "next": "Crate )" + std::to_string((i + 1) % objects) + "\"";
        text += "}]}";
    }
    text += "]}";
    std::string path = TempPath("flat.json");
    std::ofstream(path) << text;
    return path;
}

std::string WriteDeep(int levels, const std::string& name) {
    std::string text = R"({"objects": [)";
    for (int i = 1; i < levels; ++i) text += R"({"name": "N", "children": [)";
    text += R"({"name": "N"})";
    for (int i = 1; i < levels; ++i) text += "]}";
    text += "]}";
    std::string path = TempPath(name);
    std::ofstream(path) << text;
    return path;
}

// Loads `path` into a fresh world, then loads an empty scene over it (the unload).
void Load(benchmark::State& state, const std::string& path, bool succeeds) {
    std::string empty = TempPath("empty.json");
    std::ofstream(empty) << R"({"objects": []})";
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<engine::testing::HeadlessWorld>();
        state.ResumeTiming();
        std::string error;
        bool ok = engine::SceneManager::LoadSceneFileNow(*world, path, 0, error);
        if (ok != succeeds) state.SkipWithError(("unexpected outcome: " + error).c_str());
        world->StepFrame();
        engine::SceneManager::LoadSceneFileNow(*world, empty, 1, error);
        world->StepFrame();
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    std::filesystem::remove(empty);
}

void BM_Flat100k(benchmark::State& state) {
    std::string path = WriteFlat(100000);
    Load(state, path, true);
    std::filesystem::remove(path);
}
void BM_Deep256(benchmark::State& state) {
    std::string path = WriteDeep(256, "deep256.json");
    Load(state, path, true);
    std::filesystem::remove(path);
}
void BM_Deep10000(benchmark::State& state) {
    std::string path = WriteDeep(10000, "deep10000.json");
    Load(state, path, false);
    std::filesystem::remove(path);
}

BENCHMARK(BM_Flat100k)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Deep256)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Deep10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace

ENGINE_REGISTER_TYPE(Crate)

int main(int argc, char** argv) {
    auto medians =
        RunForMedians(argc, argv, "scene_bench", {"BM_Flat100k", "BM_Deep256", "BM_Deep10000"});
    if (!medians) return 1;
    auto& m = *medians;
    std::printf("flat_100k_seconds: %.3f\n", m["BM_Flat100k"] / 1000.0);
    std::printf("deep_256_ms: %.2f\n", m["BM_Deep256"]);
    std::printf("deep_refused_ms: %.2f\n", m["BM_Deep10000"]);
    return 0;
}
