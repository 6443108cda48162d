// audio_clip.h — a sound asset: decoded 16-bit PCM (mono or stereo) with its sample rate, name
// and source path. Clips are immutable once made and shared between every source that plays
// them. In scene files a clip is a path under the assets folder:
//   { "type": "AudioSource", "clip": "sounds/door_open.ogg" }
// and loads through AssetTraits<AudioClip>, which keeps each file decoded once per process.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/audio/pcm_data.h"
#include "platform/audio/sound_sheet.h"
#include "platform/core/reflection.h"

namespace engine {

class AudioClip {
public:
    // Throws std::invalid_argument unless `pcm` has 1 or 2 channels, a positive sample rate and
    // whole frames.
    AudioClip(std::string name, PcmData pcm, std::string path = {});

    // Decodes a WAV (PCM) or Ogg Vorbis file, told apart by their leading bytes. Not cached.
    static std::shared_ptr<AudioClip> LoadFile(const std::string& path, std::string& error);
    static std::shared_ptr<AudioClip> Decode(std::string name, std::span<const uint8_t> bytes,
                                             std::string& error);

    const std::string& name() const { return name_; }  // file name without folder or extension
    const std::string& path() const { return path_; }  // empty for clips made in code
    // What the sound is, in words, for captions, and the channel it mixes on: from its folder's
    // sounds.json (see SoundSheet); set once, before the clip is shared.
    const std::string& caption() const { return caption_; }
    AudioChannel channel() const { return channel_; }
    void SetCaption(std::string caption, AudioChannel channel = AudioChannel::Effects) {
        caption_ = std::move(caption);
        channel_ = channel;
    }
    int channels() const { return pcm_.channels; }
    int sampleRate() const { return pcm_.sampleRate; }
    int64_t frames() const { return pcm_.frames(); }
    float length() const {
        return static_cast<float>(static_cast<double>(frames()) / pcm_.sampleRate);
    }
    std::span<const int16_t> samples() const { return pcm_.samples; }  // interleaved

private:
    std::string name_;
    std::string path_;
    std::string caption_;
    AudioChannel channel_ = AudioChannel::Effects;
    PcmData pcm_;
};

template <>
struct AssetTraits<AudioClip> {
    // The clip at `fullPath`, decoded on first use and shared afterwards.
    static std::shared_ptr<AudioClip> Load(const std::string& fullPath, std::string& error);
};

}  // namespace engine
