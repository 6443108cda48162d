// noise_maker.h — a momentary event turned into a spreading noise: a sphere that grows every
// rendered frame until it touches something, which, if it listens, is told where the noise came
// from. Needs a range sensor on the same object (its radius is the noise's reach).
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class AudioSource;
class RangeSensor;
}  // namespace engine

class NoiseMaker : public engine::Component {
public:
    float speedRate = 1;
    float duration = 3;
    float maxRange = 0;
    std::string audioClipName;

    void TriggerNoise();
    static void Reflect(engine::TypeBuilder<NoiseMaker>& type);

private:
    void Awake() override;
    void Start() override;
    void StopSequences();
    void HandleDetection(engine::GameObject& detected);
    engine::Sequence GrowRange();
    engine::Sequence StopAfterDuration();

    engine::Ref<engine::RangeSensor> noiseSensor;
    engine::Ref<engine::AudioSource> audioSource;
    engine::Transform* ownTransform = nullptr;
    engine::SequenceHandle growthSequence;
    engine::SequenceHandle timeoutSequence;
};
