/*
 * Drives a group of lights from one endless sequence. Activate collects the lights and the sound
 * source and then starts Flicker, which sets new intensities and sleeps for flickerRate seconds
 * between rounds. TurnOn ends that sequence and gives the lights one fixed intensity.
 */
#include "environment/light_flicker.h"

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"

namespace {
constexpr int kGlowSlot = 1;  // the lamp body's glowing part
}

void LightFlicker::Start() {
    // With dontStart set, the lamp does nothing until Activate is called.
    if (!dontStart) Activate();
}

engine::Material* LightFlicker::EmissionMaterial() const {
    engine::MeshRenderer* mesh = lightMesh.Get();
    return hasEmissionMaterial && mesh ? mesh->MaterialAt(kGlowSlot) : nullptr;
}

void LightFlicker::Activate() {
    // The renderer's materials are its own, so the glow changes this lamp alone.
    hasEmissionMaterial = lightMesh && lightMesh->MaterialAt(kGlowSlot) != nullptr;
    audioSource = GetComponent<engine::AudioSource>();
    if (auto* source = audioSource.Get()) source->Play();
    std::vector<engine::Light*> found;
    gameObject().GetComponentsInChildren(found);
    // Replaces whatever the list held before, so lights assigned through the registered field do
    // not survive activation.
    lights.assign(found.begin(), found.end());
    StartSequence(Flicker());
}

engine::Sequence LightFlicker::Flicker() {
    for (;;) {
        for (auto& ref : lights) {
            engine::Light* light = ref.Get();
            if (!light) continue;
            light->intensity = engine::Random::Range(minIntensity, maxIntensity);
            if (lightMesh) {
                if (engine::Material* glow = EmissionMaterial()) {
                    // The glow goes out below half of maxIntensity: with a maximum of 1, an
                    // intensity of 0.4 disables it and 0.6 enables it. With several lights sharing
                    // the body, the last one in the list decides. At the default minimum of 0.5 it
                    // stays on.
                    if (light->intensity < maxIntensity * 0.5f)
                        glow->DisableKeyword("_EMISSION");
                    else
                        glow->EnableKeyword("_EMISSION");
                }
            }
        }
        co_await engine::WaitSeconds{flickerRate};
    }
}

void LightFlicker::TurnOn(float intensity) {
    // The sequence has to stop first, or its next round would overwrite the fixed intensity.
    StopAllSequences();
    for (auto& ref : lights)
        if (engine::Light* light = ref.Get()) light->intensity = intensity;
}

void LightFlicker::Reflect(engine::TypeBuilder<LightFlicker>& type) {
    type.Field("lights", &LightFlicker::lights);
    type.Field("minIntensity", &LightFlicker::minIntensity).Range(0, 100);
    type.Field("maxIntensity", &LightFlicker::maxIntensity).Range(0, 100);
    type.Field("flickerRate", &LightFlicker::flickerRate).Range(0.001, 60);
    type.Field("lightMesh", &LightFlicker::lightMesh);
    type.Field("dontStart", &LightFlicker::dontStart);
    type.Method("Activate", &LightFlicker::Activate);
    type.Method("TurnOn", &LightFlicker::TurnOn);
}

ENGINE_REGISTER_TYPE(LightFlicker)
