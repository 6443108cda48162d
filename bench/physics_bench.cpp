// physics_bench — one steady-state frame of a room full of clutter: 200 dynamic boxes resting on
// a floor, 20 range sensors and one ray sensor watching them.
//   ms_per_frame           mean wall time of World::StepFrame over the measured frames
//   allocations_per_frame  heap allocations per measured frame: operator new and Bullet's own
//                          allocator together (the goal is 0)
// The boxes have settled and sleep, as in a real room; the all_awake_ figures measure the same
// frame with every body kept awake.
#include <BulletDynamics/Dynamics/btRigidBody.h>
#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/sensors/range_sensor.h"
#include "platform/sensors/ray_sensor.h"
#include "platform/testing/headless_world.h"

namespace {

bool gCounting = false;
unsigned long long gAllocations = 0;

void* Allocate(std::size_t size) {
    if (gCounting) ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* AllocateAligned(std::size_t size, std::size_t alignment) {
    if (gCounting) ++gAllocations;
    void* p = nullptr;
    if (posix_memalign(&p, std::max(alignment, sizeof(void*)), size ? size : 1) != 0)
        throw std::bad_alloc();
    return p;
}
void* BulletAllocate(std::size_t size) {
    if (gCounting) ++gAllocations;
    return std::malloc(size);
}
void BulletFree(void* p) {
    std::free(p);
}

constexpr int kBodies = 200;
constexpr int kRangeSensors = 20;
constexpr int kWarmupFrames = 600;  // 10 s: everything has settled
constexpr int kMeasuredFrames = 1200;
constexpr int kClutterLayer = 8;

void BuildRoom(engine::testing::HeadlessWorld& world) {
    auto& floor = world.Spawn<engine::BoxCollider>("Floor", [](auto& b) { b.size = {60, 1, 60}; });
    floor.transform().SetPosition({0, -0.5f, 0});
    for (int i = 0; i < kBodies; ++i) {
        auto& box = world.Spawn<engine::BoxCollider>("Box", [](auto& b) {
            b.size = {0.5f, 0.5f, 0.5f};
        });
        box.gameObject().SetLayer(kClutterLayer);
        box.transform().SetPosition({(i % 20) * 1.5f - 15, 0.26f, (i / 20) * 1.5f - 7.5f});
        world.AddTo<engine::Rigidbody>(box.gameObject());
    }
    for (int i = 0; i < kRangeSensors; ++i) {
        auto& sensor = world.Spawn<engine::RangeSensor>("Ear", [](engine::RangeSensor& s) {
            s.radius = 3;
            s.detectedLayers = engine::LayerBit(kClutterLayer);
        });
        sensor.transform().SetPosition({(i % 5) * 6.0f - 12, 0.5f, (i / 5) * 4.0f - 6});
    }
    auto& eye = world.Spawn<engine::RaySensor>("Eye", [](engine::RaySensor& s) { s.length = 40; });
    eye.transform().SetPosition({20, 0.25f, -7.5f});
    eye.transform().SetEulerAngles({0, 90, 0});  // looking along the first row, towards -X
}

}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, std::align_val_t a) {
    return AllocateAligned(size, std::size_t(a));
}
void* operator new[](std::size_t size, std::align_val_t a) {
    return AllocateAligned(size, std::size_t(a));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (gCounting) ++gAllocations;
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

struct Figures {
    double ms;
    double allocations;
};

Figures Measure(engine::testing::HeadlessWorld& world) {
    gAllocations = 0;
    gCounting = true;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kMeasuredFrames; ++i) world.StepFrame();
    auto end = std::chrono::steady_clock::now();
    gCounting = false;
    return {std::chrono::duration<double, std::milli>(end - start).count() / kMeasuredFrames,
            double(gAllocations) / kMeasuredFrames};
}

int main() {
    btAlignedAllocSetCustom(&BulletAllocate, &BulletFree);
    engine::testing::HeadlessWorld world;
    BuildRoom(world);
    world.StartScene();
    world.StepFrames(kWarmupFrames);

    // As a room is: the clutter has settled and sleeps.
    Figures resting = Measure(world);
    int awake = 0, detections = 0;
    for (auto* rb : world.FindObjectsByType<engine::Rigidbody>()) awake += rb->isAwake();
    for (auto* s : world.FindObjectsByType<engine::Sensor>())
        detections += static_cast<int>(s->detections().size());

    // The worst case: every body kept awake, its resting contacts solved every step.
    gDisableDeactivation = true;
    for (auto* rb : world.FindObjectsByType<engine::Rigidbody>()) rb->AddImpulse({0, 0, 0});
    world.StepFrames(60);
    Figures allAwake = Measure(world);

    std::printf("ms_per_frame: %.4f\n", resting.ms);
    std::printf("allocations_per_frame: %.2f\n", resting.allocations);
    std::printf("awake_bodies: %d\n", awake);
    std::printf("sensor_detections: %d\n", detections);
    std::printf("all_awake_ms_per_frame: %.4f\n", allAwake.ms);
    std::printf("all_awake_allocations_per_frame: %.2f\n", allAwake.allocations);
    return 0;
}
