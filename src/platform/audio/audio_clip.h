// audio_clip.h — a sound asset: 16-bit PCM (mono or stereo) with its sample rate, name and source
// path. Clips are immutable once made and shared between every source that plays them. In scene
// files a clip is a path under the assets folder:
//   { "type": "AudioSource", "clip": "sounds/door_open.ogg" }
// and loads through AssetTraits<AudioClip>, which keeps each file loaded once per process.
//
// An Ogg file is checked whole when it loads (pages, checksums, headers, length) but decoded
// only when first played: a scene holds the compressed bytes of its sounds, and the decoded
// samples live only until the audio device has its own copy (ReleaseSamples). WAV files and
// clips made in code keep their samples.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/pcm_data.h"
#include "platform/audio/sound_sheet.h"
#include "platform/core/reflection.h"

namespace engine {

class AudioClip {
public:
    // Throws std::invalid_argument unless `pcm` has 1 or 2 channels, a positive sample rate and
    // whole frames.
    AudioClip(std::string name, PcmData pcm, std::string path = {});

    // Loads a WAV (PCM) or Ogg Vorbis file, told apart by their leading bytes; an Ogg file is
    // checked but not yet decoded. Not cached.
    static std::shared_ptr<AudioClip> LoadFile(const std::string& path, std::string& error);
    // Decodes either kind at once, whole.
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
    int channels() const { return format_.channels; }
    int sampleRate() const { return format_.sampleRate; }
    int64_t frames() const { return format_.frames; }
    float length() const {
        return static_cast<float>(static_cast<double>(frames()) / format_.sampleRate);
    }
    // The interleaved samples, decoding an Ogg clip that has none in memory. Empty when its
    // audio does not decode: that is logged once, naming the file, and the clip plays as silence.
    std::span<const int16_t> samples() const;
    // Lets go of the decoded samples of a clip that can decode them again (an Ogg file's); the
    // audio device calls it once it holds its own copy.
    void ReleaseSamples() const;
    // Whether decoded samples are in memory now.
    bool resident() const { return !pcm_.samples.empty(); }

private:
    AudioClip(std::string name, PcmFormat format, std::vector<uint8_t> encoded, std::string path);

    std::string name_;
    std::string path_;
    std::string caption_;
    AudioChannel channel_ = AudioChannel::Effects;
    PcmFormat format_;
    std::vector<uint8_t> encoded_;  // the Ogg file, for a clip decoded when played
    mutable PcmData pcm_;
    mutable bool decodeFailed_ = false;
};

template <>
struct AssetTraits<AudioClip> {
    // The clip at `fullPath`, loaded on first use and shared afterwards.
    static std::shared_ptr<AudioClip> Load(const std::string& fullPath, std::string& error);
};

}  // namespace engine
