// wav_format.h — RIFF/WAVE PCM in and out. The reader takes 8-bit (unsigned) and 16-bit
// (signed little-endian) PCM, mono or stereo, in the plain or the extensible header, skips
// chunks it does not know, and rejects anything truncated or inconsistent with a message that
// says what is wrong; it never reads outside the bytes it is given.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/pcm_data.h"

namespace engine {

// False with `error` set when the bytes are not a WAV file this engine plays.
bool DecodeWav(std::span<const uint8_t> bytes, PcmData& out, std::string& error);

// A 16-bit PCM WAV file image of `pcm`.
std::vector<uint8_t> EncodeWav(const PcmData& pcm);
bool WriteWavFile(const std::string& path, const PcmData& pcm, std::string& error);

}  // namespace engine
