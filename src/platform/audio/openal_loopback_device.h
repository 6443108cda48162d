// openal_loopback_device.h — OpenAL Soft's loopback device (ALC_SOFT_loopback): the same voices
// as the sound-card backend, but nothing plays until Advance asks the mixer for the frame's
// worth of sound (unscaled frame time × mix rate, the fraction carried over). The stereo mix
// lands in a MixCapture. Needs no sound hardware; headless runs and tests use it.
#pragma once

#include <AL/alext.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/mix_capture.h"
#include "platform/audio/openal_device.h"

namespace engine {

class OpenAlLoopbackDevice : public OpenAlDevice {
public:
    static constexpr int kDefaultRate = 44100;
    // Null with `error` when the library has no loopback support or refuses the format.
    static std::unique_ptr<OpenAlLoopbackDevice> Open(int sampleRate, int voices,
                                                      std::string& error);

    AudioBackend backend() const override { return AudioBackend::Loopback; }
    void Advance(float unscaledDt) override;
    MixCapture* mix() override { return &mix_; }

private:
    explicit OpenAlLoopbackDevice(int sampleRate) : mix_(sampleRate) {}

    LPALCRENDERSAMPLESSOFT render_ = nullptr;
    bool floatOutput_ = true;
    std::vector<int16_t> shortBlock_;  // when the library renders only 16-bit
    double carry_ = 0;                 // fraction of a sample frame owed to the next frame
    MixCapture mix_;
};

}  // namespace engine
