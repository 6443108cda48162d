// frame_bench — the cost of the frame loop's dispatch: a frame with 10,000 updating components
// (one per object) and 1,000 running sequences (half waiting NextFrame, half WaitEndOfFrame, each
// resuming once per frame). Prints, one per line:
//   ns_per_update            update dispatch per component
//   ns_per_sequence_resume   one sequence resumed and suspended again
//   allocations_per_frame    heap allocations in a steady-state frame
//   ns_per_raw_call          a plain virtual call loop over the same components, for comparison
//   update_over_raw          ns_per_update over ns_per_raw_call (goal: at most 1.5)
//
// Method: three worlds are timed frame by frame with Google Benchmark (median of repetitions, run
// interleaved in a random order):
//   empty   no objects: the frame's fixed cost (input poll, time, facility hooks, ...)
//   updates the 10,000 components, no sequences
//   full    the 10,000 components, 1,000 of them running one sequence each
// ns_per_update = (updates - empty) / 10,000, i.e. whole frames minus the fixed part, with no
// sequences in them; ns_per_sequence_resume = (full - updates) / 1,000, the sequence part of the
// full frame. The raw loop calls the same virtual Update through the same pointers.
// Allocations are counted by the global operator new below over frames after a warm-up, in the
// full scene plus what a real scene also holds: a disabled component still waiting for its Start,
// and a component whose delayed calls re-arm themselves (a blinking lamp).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "median_reporter.h"
#include "platform/testing/headless_world.h"

// The counting operator new below is malloc underneath; GCC cannot see that the matching delete
// is free and warns wherever the two get inlined together.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<uint64_t> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return ::operator new(size, tag);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    ::operator delete(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    ::operator delete(p);
}

namespace {

constexpr int kComponents = 10000;
constexpr int kSequences = 1000;

class Ticker : public engine::Component {
public:
    uint64_t ticks = 0;
    uint64_t resumes = 0;
    // Public so the raw loop can call it through the same virtual slot the world uses.
    void Update() override { ++ticks; }

    engine::Sequence Loop(bool endOfFrame) {
        for (;;) {
            ++resumes;
            if (endOfFrame)
                co_await engine::WaitEndOfFrame{};
            else
                co_await engine::NextFrame{};
        }
    }
};

// Waits, disabled, for its Start.
class Dormant : public engine::Component {};

class Blinker : public engine::Component {
public:
    uint64_t blinks = 0;

protected:
    void Start() override { Blink(); }

private:
    void Blink() {
        ++blinks;
        Invoke([this] { Blink(); }, 0.05f);
        Invoke([this] { ++blinks; }, 0.05f);  // due together with the first
    }
};

struct Scene {
    std::unique_ptr<engine::testing::HeadlessWorld> world =
        std::make_unique<engine::testing::HeadlessWorld>();
    std::vector<Ticker*> tickers;

    Scene(int components, int sequences) {
        tickers.reserve(components);
        for (int i = 0; i < components; ++i)
            tickers.push_back(&world->Spawn<Ticker>("Ticker " + std::to_string(i)));
        world->StartScene();
        // Spread the sequence owners over the update list.
        for (int i = 0; i < sequences; ++i) {
            Ticker* t = tickers[static_cast<size_t>(i) * components / sequences];
            t->StartSequence(t->Loop(i % 2 == 1));
        }
        world->StepFrames(10);  // warm up: pools and wait lists reach their steady size
    }
    uint64_t Ticks() const {
        uint64_t n = 0;
        for (Ticker* t : tickers) n += t->ticks;
        return n;
    }
    uint64_t Resumes() const {
        uint64_t n = 0;
        for (Ticker* t : tickers) n += t->resumes;
        return n;
    }
};

void Frames(benchmark::State& state, int components, int sequences) {
    Scene scene(components, sequences);
    uint64_t ticks = scene.Ticks(), resumes = scene.Resumes();
    int64_t frames = 0;
    for (auto _ : state) {
        scene.world->StepFrame();
        ++frames;
    }
    // The frames did the work they were timed for.
    if (scene.Ticks() - ticks != static_cast<uint64_t>(frames * components) ||
        scene.Resumes() - resumes != static_cast<uint64_t>(frames * sequences))
        state.SkipWithError("frames did not update and resume everything");
}

void BM_EmptyFrame(benchmark::State& state) {
    Frames(state, 0, 0);
}
void BM_UpdatesFrame(benchmark::State& state) {
    Frames(state, kComponents, 0);
}
void BM_FullFrame(benchmark::State& state) {
    Frames(state, kComponents, kSequences);
}

void BM_RawVirtualCalls(benchmark::State& state) {
    Scene scene(kComponents, 0);
    // Through a member pointer the optimiser cannot see into, so every call goes through the
    // vtable as the world's do: called by name, Ticker::Update is devirtualised and inlined into
    // a bare increment, which is no virtual call at all.
    void (Ticker::*update)() = &Ticker::Update;
    benchmark::DoNotOptimize(update);
    for (auto _ : state) {
        for (Ticker* t : scene.tickers) (t->*update)();
        benchmark::ClobberMemory();
    }
}

#define FRAME_BENCH(fn)                \
    BENCHMARK(fn)                      \
        ->Unit(benchmark::kNanosecond) \
        ->MinTime(0.2)                 \
        ->Repetitions(9)               \
        ->ReportAggregatesOnly(true)
FRAME_BENCH(BM_EmptyFrame);
FRAME_BENCH(BM_UpdatesFrame);
FRAME_BENCH(BM_FullFrame);
FRAME_BENCH(BM_RawVirtualCalls);

double AllocationsPerFrame() {
    Scene scene(kComponents, kSequences);
    scene.world->Spawn<Dormant>("Dormant", [](Dormant& d) { d.SetEnabled(false); });
    auto& blinker = scene.world->Spawn<Blinker>("Blinker");
    scene.world->StepFrames(10);
    constexpr int kFrames = 1000;
    uint64_t before = gAllocations.load();
    if (before == 0) std::fprintf(stderr, "frame_bench: the allocation counter saw nothing\n");
    scene.world->StepFrames(kFrames);
    uint64_t allocations = gAllocations.load() - before;
    if (blinker.blinks < kFrames / 3)
        std::fprintf(stderr, "frame_bench: the blinker's delayed calls did not run\n");
    return static_cast<double>(allocations) / kFrames;
}

}  // namespace

int main(int argc, char** argv) {
    // The repetitions of the four benchmarks are run in a shuffled order, so that a machine
    // whose speed drifts (others at work on it) weighs on every figure alike, and the ratio of
    // update to raw call holds.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    argc = static_cast<int>(args.size());
    argv = args.data();
    auto medians =
        RunForMedians(argc, argv, "frame_bench",
                      {"BM_EmptyFrame", "BM_UpdatesFrame", "BM_FullFrame", "BM_RawVirtualCalls"});
    if (!medians) return 1;
    auto& m = *medians;
    std::printf("ns_per_update: %.2f\n", (m["BM_UpdatesFrame"] - m["BM_EmptyFrame"]) / kComponents);
    std::printf("ns_per_sequence_resume: %.2f\n",
                (m["BM_FullFrame"] - m["BM_UpdatesFrame"]) / kSequences);
    std::printf("allocations_per_frame: %.2f\n", AllocationsPerFrame());
    double raw = m["BM_RawVirtualCalls"] / kComponents;
    std::printf("ns_per_raw_call: %.2f\n", raw);
    std::printf("update_over_raw: %.2f  (goal: <= 1.5)\n",
                (m["BM_UpdatesFrame"] - m["BM_EmptyFrame"]) / kComponents / raw);
    return 0;
}
