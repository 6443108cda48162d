/*
 * Runs a noise as two competing sequences: one widens the sensor's radius every frame, the other
 * ends the noise after duration seconds. A detection ends both early and passes the noise's
 * position to a listener found through the detected object's parents. Start must run before
 * TriggerNoise, because it fetches the sensor and adds the detection handler.
 */
#include "noise/noise_maker.h"

#include "audio/audio_manager.h"
#include "noise/i_noise_attractable.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/sensors/range_sensor.h"

void NoiseMaker::Awake() {
    ownTransform = &transform();
}

void NoiseMaker::Start() {
    noiseSensor = GetComponent<engine::RangeSensor>();
    if (auto* sensor = noiseSensor.Get()) {
        // The handler captures a Ref, not a raw pointer, so a call from the sensor after this
        // component is gone does nothing.
        engine::Ref<NoiseMaker> self(this);
        sensor->onDetection.AddListener([self](std::span<const engine::ArgValue> args) {
            NoiseMaker* noise = self.Get();
            if (!noise || args.empty()) return;
            if (auto* detected = std::get_if<engine::Ref<engine::GameObject>>(&args[0]))
                if (engine::GameObject* go = detected->Get()) noise->HandleDetection(*go);
        });
    }
    audioSource = GetComponentInParent<engine::AudioSource>();
}

void NoiseMaker::TriggerNoise() {
    engine::RangeSensor* sensor = noiseSensor.Get();
    if (!sensor) return;  // without its sensor the emitter cannot sound
    // A retrigger starts over; if the earlier timeout kept running, it would cut the new noise
    // short.
    StopSequences();
    timeoutSequence = StartSequence(StopAfterDuration());
    sensor->SetRadius(0);
    if (auto* source = audioSource.Get()) Audio::PlayOn(audioClipName, source);
    growthSequence = StartSequence(GrowRange());
}

void NoiseMaker::StopSequences() {
    StopSequence(growthSequence);
    StopSequence(timeoutSequence);
}

engine::Sequence NoiseMaker::GrowRange() {
    for (;;) {
        if (engine::RangeSensor* sensor = noiseSensor.Get()) {
            float radius = sensor->Radius() + speedRate;
            // speedRate is added per frame, not per second: with speedRate 1 and maxRange 3 the
            // radius goes 1, 2, 0, 1, 2, 0. With the default maxRange of 0 it stays at 0.
            sensor->SetRadius(radius >= maxRange ? 0 : radius);  // wrap: the noise is not over
        }
        co_await engine::WaitEndOfFrame{};
    }
}

engine::Sequence NoiseMaker::StopAfterDuration() {
    co_await engine::WaitSeconds{duration};
    StopSequence(growthSequence);
    if (engine::RangeSensor* sensor = noiseSensor.Get()) sensor->SetRadius(0);
}

void NoiseMaker::HandleDetection(engine::GameObject& detected) {
    // The first contact ends the noise, even when what was touched has no INoiseAttractable and
    // nobody is told.
    StopSequences();
    if (engine::RangeSensor* sensor = noiseSensor.Get()) sensor->SetRadius(0);
    if (auto* listener = detected.GetComponentInParent<Interfaces::INoiseAttractable>())
        listener->Attract(ownTransform->position());
}

void NoiseMaker::Reflect(engine::TypeBuilder<NoiseMaker>& type) {
    type.Requires<engine::RangeSensor>();
    type.Field("speedRate", &NoiseMaker::speedRate).Range(0, 1000);
    type.Field("duration", &NoiseMaker::duration).Range(0, 3600);
    type.Field("maxRange", &NoiseMaker::maxRange).Range(0, 1000);
    type.Field("audioClipName", &NoiseMaker::audioClipName);
    type.Method("TriggerNoise", &NoiseMaker::TriggerNoise);
}

ENGINE_REGISTER_TYPE(NoiseMaker)
