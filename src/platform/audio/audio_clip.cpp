/*
 * Turns sound files into shared clips and decides when their samples are decoded. Decode tells WAV
 * from Ogg Vorbis by the first four bytes and decodes either whole; LoadFile does so for WAV but
 * only probes an Ogg file and keeps its bytes, which samples() decodes on demand and
 * ReleaseSamples lets it decode again later. AssetTraits::Load puts a cache by path in front of
 * LoadFile. The decoded samples and the failure flag are mutable, so const calls on a shared clip
 * change them for all its users.
 */
#include "platform/audio/audio_clip.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "platform/audio/ogg_vorbis_decoder.h"
#include "platform/audio/wav_format.h"
#include "platform/core/log.h"
#include "platform/files/file_source.h"

namespace engine {
namespace {

// Only the last dot counts, so "sounds/door.open.ogg" gives "door.open"; a dot in first place is
// kept, so ".ogg" stays whole.
std::string StemOf(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    size_t dot = file.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

// The map holds strong references and nothing here erases from it, so a cached clip lives until
// the process ends.
std::unordered_map<std::string, std::shared_ptr<AudioClip>>& ClipCache() {
    static std::unordered_map<std::string, std::shared_ptr<AudioClip>> cache;
    return cache;
}

}  // namespace

AudioClip::AudioClip(std::string name, PcmData pcm, std::string path)
    : name_(std::move(name)), path_(std::move(path)), pcm_(std::move(pcm)) {
    if (pcm_.channels != 1 && pcm_.channels != 2)
        throw std::invalid_argument("audio clip '" + name_ + "': only mono and stereo play");
    if (pcm_.sampleRate <= 0)
        throw std::invalid_argument("audio clip '" + name_ + "': sample rate must be positive");
    // A frame is one sample per channel: 7 samples in stereo leave half a frame and are refused.
    // The channel check above has already ruled out a division by zero.
    if (pcm_.samples.size() % static_cast<size_t>(pcm_.channels) != 0)
        throw std::invalid_argument("audio clip '" + name_ + "': samples are not whole frames");
    format_ = {pcm_.channels, pcm_.sampleRate, pcm_.frames()};
}

AudioClip::AudioClip(std::string name, PcmFormat format, std::vector<uint8_t> encoded,
                     std::string path)
    : name_(std::move(name)),
      path_(std::move(path)),
      format_(format),
      encoded_(std::move(encoded)) {}

std::span<const int16_t> AudioClip::samples() const {
    // An earlier failure returns the empty samples at once instead of decoding, and failing, at
    // every play.
    if (!pcm_.samples.empty() || encoded_.empty() || decodeFailed_) return pcm_.samples;
    std::string why;
    // The result must match the probed format, because frames() and length() have been answering
    // from it since the load.
    if (!DecodeOggVorbis(encoded_, pcm_, why) || pcm_.channels != format_.channels ||
        pcm_.sampleRate != format_.sampleRate || pcm_.frames() != format_.frames) {
        pcm_.samples = {};
        ReportUndecodable(why.empty() ? std::string("decodes to another format") : why);
    }
    return pcm_.samples;
}

void AudioClip::ReportUndecodable(const std::string& why) const {
    if (decodeFailed_) return;
    decodeFailed_ = true;
    Log::Warning("audio: " + (path_.empty() ? name_ : path_) + ": " + why +
                 "; the clip plays as silence");
}

void AudioClip::ReleaseSamples() const {
    // A WAV or a clip made in code has no encoded bytes to decode again, so it must keep its
    // samples.
    if (!encoded_.empty()) pcm_.samples = {};  // frees the memory, unlike clear()
}

std::shared_ptr<AudioClip> AudioClip::Decode(std::string name, std::span<const uint8_t> bytes,
                                             std::string& error) {
    PcmData pcm;
    bool ok = false;
    // The size is tested before memcmp, so input under four bytes falls through to the error.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "RIFF", 4) == 0)
        ok = DecodeWav(bytes, pcm, error);
    else if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0)
        ok = DecodeOggVorbis(bytes, pcm, error);
    else
        error = "neither a WAV nor an Ogg Vorbis file";
    if (!ok) return nullptr;
    return std::make_shared<AudioClip>(std::move(name), std::move(pcm));
}

std::shared_ptr<AudioClip> AudioClip::LoadFile(const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!FileSource::Current().Read(path, bytes, error)) return nullptr;
    std::string why;
    std::shared_ptr<AudioClip> decoded;
    PcmFormat format;
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) {
        if (ProbeOggVorbis(bytes, format, why)) {
            bytes.shrink_to_fit();
            // This constructor is private, which make_shared could not reach.
            decoded.reset(new AudioClip(StemOf(path), format, std::move(bytes), path));
        }
    } else {
        decoded = Decode(StemOf(path), bytes, why);
    }
    if (!decoded) {
        error = path + ": " + why;
        return nullptr;
    }
    // Decode makes clips without a path, so a WAV gets its path here.
    decoded->path_ = path;
    if (const SoundSheet::Entry* entry = SoundSheet::For(path))
        decoded->SetCaption(entry->caption, entry->channel);
    return decoded;
}

std::shared_ptr<AudioClip> AssetTraits<AudioClip>::Load(const std::string& fullPath,
                                                        std::string& error) {
    auto& cache = ClipCache();
    if (auto it = cache.find(fullPath); it != cache.end()) return it->second;
    std::shared_ptr<AudioClip> clip = AudioClip::LoadFile(fullPath, error);
    // A failed load is not cached, so the next request for that path tries the file again.
    if (clip) cache.emplace(fullPath, clip);
    return clip;
}

}  // namespace engine
