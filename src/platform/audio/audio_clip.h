// audio_clip.h — a sound asset: 16-bit PCM (mono or stereo) with its sample rate, name and source
// path. Clips are immutable once made and shared between every source that plays them. In scene
// files a clip is a path under the assets folder:
//   { "type": "AudioSource", "clip": "sounds/door_open.ogg" }
// and loads through AssetTraits<AudioClip>, which keeps each file loaded once per process.
//
// An Ogg file is checked whole when it loads (pages, checksums, headers, length) but decoded
// only when first played: a scene holds the compressed bytes of its sounds, and the decoded
// samples live only until the audio device has its own copy (ReleaseSamples). WAV files and
// clips made in code keep their samples. Long Ogg clips (music, ambience beds) are streamed
// instead: the device decodes them a piece at a time as they play (streamed()).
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

    // An Ogg clip streams, rather than being decoded whole, when it mixes on the music channel
    // or lasts longer than this.
    static constexpr float kStreamSeconds = 10;
    // Whether the device plays this clip from its compressed bytes, a few buffers ahead.
    bool streamed() const {
        return !encoded_.empty() && (channel_ == AudioChannel::Music || length() > kStreamSeconds);
    }
    // The Ogg file a streamed clip decodes from; empty for the other clips.
    std::span<const uint8_t> encoded() const { return encoded_; }
    // Whether its audio failed to decode, whole or streamed; it plays as silence from then on.
    bool undecodable() const { return decodeFailed_; }
    // A stream of this clip failed mid-way: logged once, naming the file; the clip is silent
    // from then on.
    void ReportUndecodable(const std::string& why) const;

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
