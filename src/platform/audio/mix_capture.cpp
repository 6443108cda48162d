/*
 * Holds the latest rendered block and the running figures drawn from it. The renderer fills the
 * span from BeginBlock, and CommitBlock adds those samples to the frame count, the levels since
 * the mark and, while recording, the 16-bit copy. The two calls must alternate: a second commit
 * would count the same block twice.
 */
#include "platform/audio/mix_capture.h"

#include <algorithm>
#include <cmath>

#include "platform/core/time.h"

namespace engine {

// Averages the squares, not the levels: 0.6 left and silence right give about 0.42, not 0.3.
float MixLevels::Rms() const {
    return std::sqrt(0.5f * (rms[0] * rms[0] + rms[1] * rms[1]));
}

MixCapture::MixCapture(int sampleRate) : sampleRate_(sampleRate) {
    // One frame to spare beyond the rounded-up maximum; a longer block still works, but
    // reallocates.
    block_.reserve(
        static_cast<size_t>((std::ceil(TimeState::kMaxFrameTime * sampleRate) + 1) * kChannels));
}

std::span<float> MixCapture::BeginBlock(int frames) {
    // A negative count gives an empty block. Samples kept by the resize are not zeroed, so the
    // whole span must be written, and a later BeginBlock may invalidate it.
    block_.resize(static_cast<size_t>(std::max(frames, 0)) * kChannels);
    return block_;
}

void MixCapture::CommitBlock() {
    const size_t frames = block_.size() / kChannels;
    framesRendered_ += static_cast<int64_t>(frames);
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < kChannels; ++c) {
            float s = block_[i * kChannels + static_cast<size_t>(c)];
            markPeak_[c] = std::max(markPeak_[c], std::fabs(s));
            markSumSq_[c] += static_cast<double>(s) * s;
        }
    markFrames_ += static_cast<int64_t>(frames);
    // Clamping comes before scaling so that loud samples saturate instead of overflowing 16 bits:
    // 1.5 is stored as 32767, -1 as -32767.
    if (recording_)
        for (float s : block_)
            recorded_.push_back(
                static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f)));
}

void MixCapture::Mark() {
    markPeak_[0] = markPeak_[1] = 0;
    markSumSq_[0] = markSumSq_[1] = 0;
    markFrames_ = 0;
}

MixLevels MixCapture::SinceMark() const {
    MixLevels l;
    l.frames = markFrames_;
    for (int c = 0; c < kChannels; ++c) {
        l.peak[c] = markPeak_[c];
        // With nothing committed since the mark, the level is 0 rather than a division by zero.
        l.rms[c] = markFrames_ ? static_cast<float>(std::sqrt(markSumSq_[c] / markFrames_)) : 0;
    }
    return l;
}

// Starting again discards the previous recording; stopping keeps it for Recorded.
void MixCapture::StartRecording() {
    recording_ = true;
    recorded_.clear();
}

PcmData MixCapture::Recorded() const {
    PcmData pcm;
    pcm.channels = kChannels;
    pcm.sampleRate = sampleRate_;
    pcm.samples = recorded_;
    return pcm;
}

MixLevels MixCapture::Measure(std::span<const float> interleavedStereo) {
    MixLevels l;
    const size_t frames = interleavedStereo.size() / kChannels;
    double sumSq[2] = {0, 0};
    for (size_t i = 0; i < frames; ++i)
        for (int c = 0; c < kChannels; ++c) {
            float s = interleavedStereo[i * kChannels + static_cast<size_t>(c)];
            l.peak[c] = std::max(l.peak[c], std::fabs(s));
            sumSq[c] += static_cast<double>(s) * s;
        }
    l.frames = static_cast<int64_t>(frames);
    for (int c = 0; c < kChannels; ++c)
        l.rms[c] = frames ? static_cast<float>(std::sqrt(sumSq[c] / frames)) : 0;
    return l;
}

}  // namespace engine
