#include "platform/audio/ogg_vorbis_decoder.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include "platform/audio/ogg_vorbis_stream.h"

namespace engine {
namespace {

bool Fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

// The Ogg page checksum: CRC-32 with polynomial 0x04c11db7, not reflected, computed over the
// page with its checksum field taken as zero.
const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04c11db7u : r << 1;
            t[i] = r;
        }
        return t;
    }();
    return table;
}

uint32_t PageCrc(std::span<const uint8_t> page) {
    const auto& table = CrcTable();
    uint32_t crc = 0;
    for (size_t i = 0; i < page.size(); ++i) {
        const uint8_t byte = (i >= 22 && i < 26) ? 0 : page[i];
        crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xff];
    }
    return crc;
}

// The decoder passes over damaged pages and decodes a cut-off file as a shorter stream, so the
// page structure is checked first: whole pages with good checksums back to back, the last one
// marked end-of-stream. Counts the packets, which bound how much audio the file can hold.
bool CheckPages(std::span<const uint8_t> b, size_t& packets, std::string& error) {
    constexpr size_t kHeader = 27;  // up to and including the segment count
    constexpr uint8_t kEndOfStream = 0x04;
    size_t pos = 0;
    uint8_t lastFlags = 0;
    packets = 0;
    while (pos < b.size()) {
        if (b.size() - pos < kHeader)
            return Fail(error, "truncated: Ogg page header at byte " + std::to_string(pos));
        if (b[pos] != 'O' || b[pos + 1] != 'g' || b[pos + 2] != 'g' || b[pos + 3] != 'S')
            return Fail(error, "no Ogg page at byte " + std::to_string(pos));
        const size_t segments = b[pos + 26];
        if (b.size() - pos - kHeader < segments)
            return Fail(error, "truncated: Ogg page at byte " + std::to_string(pos));
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) {
            const uint8_t lacing = b[pos + kHeader + i];
            body += lacing;
            if (lacing < 255) ++packets;  // a lacing value under 255 ends a packet
        }
        const size_t pageEnd = pos + kHeader + segments + body;
        if (pageEnd > b.size())
            return Fail(error, "truncated: Ogg page at byte " + std::to_string(pos) +
                                   " runs past the end of the file");
        const std::span<const uint8_t> page = b.subspan(pos, pageEnd - pos);
        const uint32_t stored =
            page[22] | page[23] << 8 | page[24] << 16 | static_cast<uint32_t>(page[25]) << 24;
        if (PageCrc(page) != stored)
            return Fail(error,
                        "damaged Ogg page at byte " + std::to_string(pos) + " (checksum mismatch)");
        lastFlags = b[pos + 5];
        pos = pageEnd;
    }
    if (!(lastFlags & kEndOfStream))
        return Fail(error, "truncated: the last Ogg page does not end the stream");
    return true;
}

// Every check that needs no decoding; `most` bounds the sample frames the packets can hold.
bool Open(std::span<const uint8_t> bytes, OggVorbisStream& stream, int64_t& most,
          std::string& error) {
    if (bytes.size() < 4 || bytes[0] != 'O' || bytes[1] != 'g' || bytes[2] != 'g' ||
        bytes[3] != 'S')
        return Fail(error, "not an Ogg file");
    if (bytes.size() > static_cast<size_t>(INT_MAX)) return Fail(error, "file too large");
    size_t packets = 0;
    if (!CheckPages(bytes, packets, error)) return false;
    if (!stream.Open(bytes, error)) return false;
    // The granule position of the last page: what a complete stream decodes to. A packet yields
    // at most half a long block, so a last page that declares more lies about the file.
    const int64_t declared = stream.format().frames;
    most = static_cast<int64_t>(packets) * (stream.longBlock() / 2);
    if (declared > most)
        return Fail(error, "the last Ogg page declares " + std::to_string(declared) +
                               " sample frames, more than its " + std::to_string(packets) +
                               " packets hold");
    return true;
}

}  // namespace

bool ProbeOggVorbis(std::span<const uint8_t> bytes, PcmFormat& format, std::string& error) {
    OggVorbisStream stream;
    int64_t most = 0;
    if (!Open(bytes, stream, most, error)) return false;
    format = stream.format();
    return true;
}

bool DecodeOggVorbis(std::span<const uint8_t> bytes, PcmData& out, std::string& error) {
    out.samples.clear();
    OggVorbisStream stream;
    int64_t most = 0;
    if (!Open(bytes, stream, most, error)) return false;
    const PcmFormat& format = stream.format();
    out.channels = format.channels;
    out.sampleRate = format.sampleRate;
    // The declared length is bounded by the packets, so this reserves no more than the file holds.
    out.samples.resize(static_cast<size_t>(format.frames) * out.channels);
    if (stream.Read(out.samples.data(), format.frames, error) != format.frames) {
        out.samples = {};
        return false;
    }
    return true;
}

}  // namespace engine
