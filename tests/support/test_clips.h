// test_clips.h — sounds made in code for tests that must hear a source or find it held.
#pragma once

#include <memory>

#include "platform/audio/audio_clip.h"
#include "platform/audio/pcm_data.h"

namespace test {

// `seconds` of a loud square wave.
inline std::shared_ptr<engine::AudioClip> Beep(float seconds) {
    engine::PcmData pcm;
    pcm.channels = 1;
    pcm.sampleRate = 22050;
    pcm.samples.resize(static_cast<size_t>(seconds * pcm.sampleRate));
    for (size_t i = 0; i < pcm.samples.size(); ++i) pcm.samples[i] = (i / 25) % 2 ? 12000 : -12000;
    return std::make_shared<engine::AudioClip>("beep", std::move(pcm));
}

}  // namespace test
