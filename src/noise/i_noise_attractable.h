// i_noise_attractable.h — something that comes to look when a noise reaches it.
#pragma once

#include "platform/core/math.h"

namespace Interfaces {

class INoiseAttractable {
public:
    virtual ~INoiseAttractable() = default;
    // `position`: where the noise came from, at the moment it reached the listener.
    virtual void Attract(engine::Vector3 position) = 0;
};

}  // namespace Interfaces
