// physics_counts.h — the work the physics world has done so far, for tests and benchmarks.
#pragma once

#include <cstdint>

namespace engine {

struct PhysicsCounts {
    uint64_t rayBodies = 0;         // bodies whose shapes a ray was tested against
    uint64_t overlapColliders = 0;  // colliders sphere queries looked at
    uint64_t syncedSlots = 0;       // colliders a sync looked at
};

}  // namespace engine
