#include "platform/audio/openal_loopback_device.h"

#include <cmath>

namespace engine {

std::unique_ptr<OpenAlLoopbackDevice> OpenAlLoopbackDevice::Open(int sampleRate, int voices,
                                                                 std::string& error) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        error = "OpenAL has no ALC_SOFT_loopback";
        return nullptr;
    }
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
        alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !supported || !render) {
        error = "OpenAL lacks the loopback entry points";
        return nullptr;
    }
    ALCdevice* device = open(nullptr);
    if (!device) {
        error = "alcLoopbackOpenDeviceSOFT failed";
        return nullptr;
    }
    // Float output: no dither, so silence renders as exact zeros.
    bool useFloat = supported(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT);
    if (!useFloat && !supported(device, sampleRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) {
        alcCloseDevice(device);
        error = "the loopback device renders neither float nor 16-bit stereo at " +
                std::to_string(sampleRate) + " Hz";
        return nullptr;
    }
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 useFloat ? ALC_FLOAT_SOFT : ALC_SHORT_SOFT,
                                 ALC_FREQUENCY,
                                 sampleRate,
                                 ALC_HRTF_SOFT,  // plain stereo panning, the same on every machine
                                 ALC_FALSE,
                                 0};
    std::unique_ptr<OpenAlLoopbackDevice> d(new OpenAlLoopbackDevice(sampleRate));
    if (!d->Init(device, attributes, voices, error)) return nullptr;
    d->render_ = render;
    d->floatOutput_ = useFloat;
    return d;
}

void OpenAlLoopbackDevice::Advance(float unscaledDt) {
    const double wanted = static_cast<double>(unscaledDt) * mix_.sampleRate() + carry_;
    const int frames = wanted > 0 ? static_cast<int>(std::floor(wanted)) : 0;
    carry_ = wanted > 0 ? wanted - frames : 0;
    std::span<float> out = mix_.BeginBlock(frames);
    if (frames > 0) {
        if (floatOutput_) {
            render_(device_, out.data(), frames);
        } else {
            shortBlock_.resize(out.size());
            render_(device_, shortBlock_.data(), frames);
            for (size_t i = 0; i < out.size(); ++i) out[i] = shortBlock_[i] / 32768.0f;
        }
    }
    mix_.CommitBlock();
}

}  // namespace engine
