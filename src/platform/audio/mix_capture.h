// mix_capture.h — the stereo mix a loopback backend renders each frame, kept in memory: the
// last frame's block (float, interleaved left/right, -1..1), levels since a mark, and, when
// asked, a 16-bit recording of everything rendered (the runner's --record). Tests read the
// levels to hear whether a clip actually sounded, and on which side.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/audio/pcm_data.h"

namespace engine {

// Peak and RMS per channel, as fractions of full scale.
struct MixLevels {
    float peak[2] = {0, 0};  // left, right
    float rms[2] = {0, 0};
    int64_t frames = 0;
    float Peak() const { return peak[0] > peak[1] ? peak[0] : peak[1]; }
    float Rms() const;  // over both channels
};

class MixCapture {
public:
    static constexpr int kChannels = 2;
    // Room for the longest frame the world runs (0.1 s) without reallocating.
    explicit MixCapture(int sampleRate);

    int sampleRate() const { return sampleRate_; }
    int64_t framesRendered() const { return framesRendered_; }

    // The backend renders a frame's block into BeginBlock's span, then commits it.
    std::span<float> BeginBlock(int frames);
    void CommitBlock();

    std::span<const float> lastBlock() const { return block_; }
    MixLevels LastBlockLevels() const { return Measure(block_); }
    // Levels of everything committed since the last Mark (or since the start).
    void Mark();
    MixLevels SinceMark() const;

    void StartRecording();
    void StopRecording() { recording_ = false; }
    bool recording() const { return recording_; }
    // The recording as 16-bit stereo PCM at the mix rate.
    PcmData Recorded() const;

    static MixLevels Measure(std::span<const float> interleavedStereo);

private:
    int sampleRate_;
    std::vector<float> block_;
    int64_t framesRendered_ = 0;
    float markPeak_[2] = {0, 0};
    double markSumSq_[2] = {0, 0};
    int64_t markFrames_ = 0;
    bool recording_ = false;
    std::vector<int16_t> recorded_;
};

}  // namespace engine
