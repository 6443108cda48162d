// pcm_data.h — decoded sound: interleaved signed 16-bit samples, one or two channels.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

struct PcmData {
    int channels = 1;              // 1 mono, 2 stereo (left, right)
    int sampleRate = 0;            // frames per second
    std::vector<int16_t> samples;  // interleaved; frames() * channels values

    int64_t frames() const {
        return channels > 0 ? static_cast<int64_t>(samples.size()) / channels : 0;
    }
};

// What a sound file holds, known before (or without) decoding it.
struct PcmFormat {
    int channels = 1;
    int sampleRate = 0;
    int64_t frames = 0;
};

}  // namespace engine
