// ogg_vorbis_stream.h — an Ogg Vorbis file in memory decoded a piece at a time through libvorbis
// (vorbisfile): what a long clip plays from, a few short buffers ahead of the mixer, and what a
// whole decode reads to the end. The bytes must outlive the stream. Open takes the page
// structure on trust (the load check, ProbeOggVorbis, has run over it).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/audio/pcm_data.h"

namespace engine {

class OggVorbisStream {
public:
    OggVorbisStream();
    ~OggVorbisStream();
    OggVorbisStream(const OggVorbisStream&) = delete;
    OggVorbisStream& operator=(const OggVorbisStream&) = delete;

    // False with `error` unless the bytes hold one Vorbis stream of one or two channels with a
    // positive declared length.
    bool Open(std::span<const uint8_t> bytes, std::string& error);
    // Channels, rate and the length the last page declares, which is where the audio ends.
    const PcmFormat& format() const { return format_; }
    // Sample frames in a long block: a packet holds at most half of one.
    int64_t longBlock() const { return longBlock_; }
    // The sample frame the next Read starts at.
    int64_t position() const { return position_; }

    // Decodes up to `frames` sample frames (interleaved) into `out`, never past the declared
    // end: the count, 0 at the end, -1 with `error` when the audio does not decode (a damaged
    // or missing page, the stream ending before its declared length, or codebooks that do not
    // build, after which every Read and Seek fails).
    int64_t Read(int16_t* out, int64_t frames, std::string& error);
    // Moves to `frame` (0 .. length), sample-exact.
    bool Seek(int64_t frame, std::string& error);

private:
    bool BuildCodebooks(std::string& error);

    struct Decoder;
    std::unique_ptr<Decoder> decoder_;
    PcmFormat format_;
    int64_t longBlock_ = 0;
    int64_t position_ = 0;
};

}  // namespace engine
