// lightmapper.h — the runtime lightmap facility: a full refresh rebuilds the baked ambient term
// of static geometry from the scene's lights. Headless runs only count the requests; the GL
// renderer does the work on its next frame.
#pragma once

#include <cstdint>

#include "platform/core/facility.h"

namespace engine {

class World;

class Lightmapper : public Facility {
public:
    explicit Lightmapper(World&) {}
    void RequestFullRefresh() { ++requests_; }
    uint64_t requestCount() const { return requests_; }
    // The renderer takes the pending request (true once per request burst).
    bool TakePendingRefresh() {
        bool pending = requests_ != served_;
        served_ = requests_;
        return pending;
    }

    // The facility of the running world.
    static Lightmapper& Get();

private:
    uint64_t requests_ = 0;
    uint64_t served_ = 0;
};

}  // namespace engine
