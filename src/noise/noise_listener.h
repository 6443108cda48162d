// noise_listener.h — an ear for noises: remembers where the last noise it heard came from and
// traces it. Scene content puts one where a noise must be shown to carry (a test room, a guard
// post) until something that acts on noises stands there.
#pragma once

#include "noise/i_noise_attractable.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

class NoiseListener : public engine::Component, public Interfaces::INoiseAttractable {
public:
    void Attract(engine::Vector3 position) override;
    int heardCount() const { return heardCount_; }
    engine::Vector3 lastHeardPosition() const { return lastHeard_; }

    static void Reflect(engine::TypeBuilder<NoiseListener>& type);

private:
    int heardCount_ = 0;
    engine::Vector3 lastHeard_{0, 0, 0};
};
