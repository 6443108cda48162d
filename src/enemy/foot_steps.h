// foot_steps.h — one random step sound each time a step happens (the walk's animation or a
// timeline calls PlayFootStep); steps may overlap.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

class FootSteps : public engine::Component {
public:
    std::vector<std::shared_ptr<engine::AudioClip>> footStepClips;
    engine::Ref<engine::AudioSource> audioSource;

    void PlayFootStep();
    static void Reflect(engine::TypeBuilder<FootSteps>& type);
};
