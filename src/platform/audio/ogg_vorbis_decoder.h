// ogg_vorbis_decoder.h — Ogg Vorbis to 16-bit PCM through libvorbis (vorbisfile), mono or stereo.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/audio/pcm_data.h"

namespace engine {

// False with `error` set when the bytes are not a complete Vorbis stream of one or two channels.
bool DecodeOggVorbis(std::span<const uint8_t> bytes, PcmData& out, std::string& error);

// Every check DecodeOggVorbis makes short of decoding the audio (page structure and checksums,
// the Vorbis headers, the channels, the length the last page declares), and the format: what a
// scene load runs, so a broken file fails there while its audio is decoded when first played.
bool ProbeOggVorbis(std::span<const uint8_t> bytes, PcmFormat& format, std::string& error);

}  // namespace engine
