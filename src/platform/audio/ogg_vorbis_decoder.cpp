#include "platform/audio/ogg_vorbis_decoder.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

namespace engine {
namespace {

bool Fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

const char* VorbisErrorText(long code) {
    switch (code) {
        case OV_EREAD:
            return "read error";
        case OV_ENOTVORBIS:
            return "not a Vorbis stream";
        case OV_EVERSION:
            return "unknown Vorbis version";
        case OV_EBADHEADER:
            return "invalid Vorbis header";
        case OV_EFAULT:
            return "decoder fault";
        case OV_HOLE:
            return "corrupt or missing data in the stream";
        case OV_EBADLINK:
            return "broken stream link";
        case OV_EINVAL:
            return "invalid stream";
        case OV_EIMPL:
            return "uses an unsupported Vorbis feature";
        default:
            return "malformed stream";
    }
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

// vorbisfile reads the stream from memory through these.
struct MemoryStream {
    std::span<const uint8_t> bytes;
    size_t pos = 0;
};

size_t ReadMemory(void* ptr, size_t size, size_t count, void* source) {
    auto& s = *static_cast<MemoryStream*>(source);
    if (size == 0) return 0;
    const size_t n = std::min(count, (s.bytes.size() - s.pos) / size);
    std::memcpy(ptr, s.bytes.data() + s.pos, n * size);
    s.pos += n * size;
    return n;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto& s = *static_cast<MemoryStream*>(source);
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<ogg_int64_t>(s.pos);
    else if (whence == SEEK_END)
        base = static_cast<ogg_int64_t>(s.bytes.size());
    else if (whence != SEEK_SET)
        return -1;
    if (offset > static_cast<ogg_int64_t>(s.bytes.size()) - base || base + offset < 0) return -1;
    s.pos = static_cast<size_t>(base + offset);
    return 0;
}

long TellMemory(void* source) {
    return static_cast<long>(static_cast<MemoryStream*>(source)->pos);
}

// Closes the decoder on every path out.
struct OpenFile {
    OggVorbis_File vf{};
    bool open = false;
    ~OpenFile() {
        if (open) ov_clear(&vf);
    }
};

// Opens the stream and runs every check that needs no decoding; `most` bounds the sample frames
// the packets can hold.
bool Open(std::span<const uint8_t> bytes, MemoryStream& stream, OpenFile& file, PcmFormat& format,
          int64_t& most, std::string& error) {
    if (bytes.size() < 4 || bytes[0] != 'O' || bytes[1] != 'g' || bytes[2] != 'g' ||
        bytes[3] != 'S')
        return Fail(error, "not an Ogg file");
    if (bytes.size() > static_cast<size_t>(INT_MAX)) return Fail(error, "file too large");
    size_t packets = 0;
    if (!CheckPages(bytes, packets, error)) return false;

    stream = MemoryStream{bytes};
    const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
    const int opened = ov_open_callbacks(&stream, &file.vf, nullptr, 0, callbacks);
    if (opened < 0)
        return Fail(error, std::string("not a readable Vorbis stream: ") + VorbisErrorText(opened));
    file.open = true;
    if (ov_streams(&file.vf) != 1) return Fail(error, "chained Vorbis streams are not supported");

    vorbis_info* info = ov_info(&file.vf, -1);
    if (!info) return Fail(error, "no Vorbis stream information");
    if (info->channels != 1 && info->channels != 2)
        return Fail(error, std::to_string(info->channels) + " channels; only mono and stereo play");
    if (info->rate <= 0 || info->rate > INT_MAX)
        return Fail(error, "sample rate " + std::to_string(info->rate));

    // The granule position of the last page: what a complete stream decodes to. A packet yields
    // at most half a long block, so a last page that declares more lies about the file.
    const int64_t declared = ov_pcm_total(&file.vf, -1);
    const int64_t longBlock = std::max(vorbis_info_blocksize(info, 1), 0);
    most = static_cast<int64_t>(packets) * (longBlock / 2);
    if (declared > most)
        return Fail(error, "the last Ogg page declares " + std::to_string(declared) +
                               " sample frames, more than its " + std::to_string(packets) +
                               " packets hold");
    if (declared <= 0) return Fail(error, "no sample frames");
    format.channels = info->channels;
    format.sampleRate = static_cast<int>(info->rate);
    format.frames = declared;
    return true;
}

}  // namespace

bool ProbeOggVorbis(std::span<const uint8_t> bytes, PcmFormat& format, std::string& error) {
    MemoryStream stream;
    OpenFile file;
    int64_t most = 0;
    return Open(bytes, stream, file, format, most, error);
}

bool DecodeOggVorbis(std::span<const uint8_t> bytes, PcmData& out, std::string& error) {
    out.samples.clear();
    MemoryStream stream;
    OpenFile file;
    PcmFormat format;
    int64_t most = 0;
    if (!Open(bytes, stream, file, format, most, error)) return false;

    out.channels = format.channels;
    out.sampleRate = format.sampleRate;
    const int64_t declared = format.frames;
    out.samples.reserve(static_cast<size_t>(declared) * out.channels);
    int16_t chunk[4096];
    for (;;) {
        int section = 0;
        const long got =
            ov_read(&file.vf, reinterpret_cast<char*>(chunk), sizeof chunk, 0, 2, 1, &section);
        if (got == 0) break;
        if (got < 0) return Fail(error, VorbisErrorText(got));
        const size_t samples = static_cast<size_t>(got) / sizeof(int16_t);
        if (static_cast<int64_t>(out.samples.size() + samples) > most * out.channels)
            return Fail(error, "decodes to more sample frames than its packets hold");
        out.samples.insert(out.samples.end(), chunk, chunk + samples);
    }

    const int64_t decoded = out.frames();
    if (decoded < declared)
        return Fail(error, "truncated: decoded " + std::to_string(decoded) + " of " +
                               std::to_string(declared) + " sample frames");
    // The last page's granule position is where the stream ends, whatever the packets hold.
    out.samples.resize(static_cast<size_t>(declared) * out.channels);
    return true;
}

}  // namespace engine
