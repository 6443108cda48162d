/*
 * Plays one randomly chosen clip as a one-shot on the assigned source, leaving sounds already
 * playing there alone.
 */
#include "enemy/foot_steps.h"

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"

void FootSteps::PlayFootStep() {
    engine::AudioSource* source = audioSource.Get();
    // The empty check must come before the draw, because an empty list has no valid index.
    if (!source || footStepClips.empty()) return;
    int index = engine::Random::Range(0, static_cast<int>(footStepClips.size()));
    source->PlayOneShot(footStepClips[static_cast<size_t>(index)]);
}

void FootSteps::Reflect(engine::TypeBuilder<FootSteps>& type) {
    type.Field("footStepClips", &FootSteps::footStepClips);
    type.Field("audioSource", &FootSteps::audioSource);
    type.Method("PlayFootStep", &FootSteps::PlayFootStep);
}

ENGINE_REGISTER_TYPE(FootSteps)
