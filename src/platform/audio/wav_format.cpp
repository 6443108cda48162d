/*
 * Converts between WAV file images and PcmData. DecodeWav checks the RIFF header, walks the chunks
 * noting where fmt and data lie, checks the format, and only then writes to its output, so a
 * rejected file leaves the output untouched. EncodeWav builds a 44-byte header followed by the
 * samples, and WriteWavFile puts that image on disk. Failed checks go through Fail, which sets the
 * message and returns false in one statement.
 */
#include "platform/audio/wav_format.h"

#include <cstdio>
#include <cstring>

namespace engine {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;
// KSDATAFORMAT_SUBTYPE_PCM after its leading format code: the extensible header names PCM so.
constexpr uint8_t kPcmGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                      0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr uint32_t kMaxSampleRate = 384000;

// Built byte by byte, so neither the host's byte order nor the pointer's alignment matters: the
// bytes 34 12 (hex) read as 0x1234.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// Each byte is widened to unsigned before its shift; as a plain int, a high top byte would be
// shifted into the sign bit.
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool Fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

// A chunk id for messages, with anything unprintable shown as '?'.
std::string ChunkName(const uint8_t* id) {
    std::string s(4, '?');
    for (int i = 0; i < 4; ++i)
        if (id[i] >= 0x20 && id[i] < 0x7f) s[static_cast<size_t>(i)] = static_cast<char>(id[i]);
    return s;
}

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}
void PutId(std::vector<uint8_t>& out, const char* id) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(id[i]));
}

}  // namespace

bool DecodeWav(std::span<const uint8_t> bytes, PcmData& out, std::string& error) {
    const uint8_t* p = bytes.data();
    const size_t size = bytes.size();
    // The id, the size and the WAVE tag fill 12 bytes, and the reads below rely on them being
    // there.
    if (size < 12)
        return Fail(error, "too short for a RIFF header (" + std::to_string(size) + " bytes)");
    if (std::memcmp(p, "RIFF", 4) != 0) return Fail(error, "not a RIFF file");
    if (std::memcmp(p + 8, "WAVE", 4) != 0) return Fail(error, "a RIFF file, but not WAVE");
    // The size field leaves out the first 8 bytes of the file. The sum is 64-bit because a
    // declared size near the 32-bit limit would wrap to a small number. Bytes after riffEnd are
    // ignored.
    const uint64_t riffEnd = 8 + static_cast<uint64_t>(U32(p + 4));
    if (riffEnd > size)
        return Fail(error, "truncated: the RIFF header declares " + std::to_string(riffEnd) +
                               " bytes, the file has " + std::to_string(size));
    // A declared size under 4 ends before the WAVE tag does; caught here, the message names the
    // size instead of a missing chunk.
    if (riffEnd < 12) return Fail(error, "RIFF size too small for a WAVE header");

    const uint8_t* fmt = nullptr;
    uint32_t fmtSize = 0;
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;
    uint64_t pos = 12;
    while (pos < riffEnd) {
        // The loop condition keeps pos below riffEnd, so this unsigned subtraction cannot wrap.
        if (riffEnd - pos < 8)
            return Fail(error, "truncated chunk header at byte " + std::to_string(pos));
        const uint8_t* id = p + pos;
        const uint32_t chunkSize = U32(p + pos + 4);
        pos += 8;
        // Once this passes, the whole chunk lies inside the buffer, so the pointers kept below can
        // be read up to their sizes.
        if (chunkSize > riffEnd - pos)
            return Fail(error, "truncated: chunk '" + ChunkName(id) + "' at byte " +
                                   std::to_string(pos - 8) + " declares " +
                                   std::to_string(chunkSize) + " bytes, only " +
                                   std::to_string(riffEnd - pos) + " remain");
        if (std::memcmp(id, "fmt ", 4) == 0) {
            if (fmt) return Fail(error, "two fmt chunks");
            fmt = p + pos;
            fmtSize = chunkSize;
        } else if (std::memcmp(id, "data", 4) == 0) {
            if (data) return Fail(error, "two data chunks");
            data = p + pos;
            dataSize = chunkSize;
        }
        // Chunks are padded to an even size; a missing pad after the last one is tolerated.
        pos += chunkSize + (chunkSize & 1u);
    }
    // Checked after the walk, so fmt and data may come in either order with other chunks around
    // them.
    if (!fmt) return Fail(error, "no fmt chunk");
    if (!data) return Fail(error, "no data chunk");
    if (fmtSize < 16)
        return Fail(error, "fmt chunk too short (" + std::to_string(fmtSize) + " bytes, needs 16)");

    const uint16_t format = U16(fmt);
    const uint16_t channels = U16(fmt + 2);
    const uint32_t rate = U32(fmt + 4);
    // The byte rate at offset 8 is passed over, so a wrong value there does not reject a file.
    const uint16_t blockAlign = U16(fmt + 12);
    const uint16_t bits = U16(fmt + 14);
    if (format == kFormatExtensible) {
        if (fmtSize < 40)
            return Fail(error, "extensible fmt chunk too short (" + std::to_string(fmtSize) +
                                   " bytes, needs 40)");
        // The 16-byte subformat starts at offset 24: two bytes of format code, then the 14-byte
        // tail. That is why 40 bytes are needed above.
        if (U16(fmt + 24) != kFormatPcm || std::memcmp(fmt + 26, kPcmGuidTail, 14) != 0)
            return Fail(error, "extensible format is not PCM");
    } else if (format != kFormatPcm) {
        return Fail(error, "sample format " + std::to_string(format) +
                               " is compressed or floating point; only PCM plays");
    }
    if (channels != 1 && channels != 2)
        return Fail(error, std::to_string(channels) + " channels; only mono and stereo play");
    if (bits != 8 && bits != 16)
        return Fail(error, std::to_string(bits) + "-bit samples; only 8- and 16-bit PCM play");
    if (rate == 0 || rate > kMaxSampleRate)
        return Fail(error, "sample rate " + std::to_string(rate) + " out of range");
    // Channels and bits are already limited, so a matching block align is 1, 2 or 4 (16-bit stereo
    // gives 2 * 2 = 4) and the remainder below never divides by zero.
    if (blockAlign != channels * (bits / 8))
        return Fail(error, "block align " + std::to_string(blockAlign) + " does not match " +
                               std::to_string(channels) + " channels of " + std::to_string(bits) +
                               " bits");
    if (dataSize % blockAlign != 0)
        return Fail(error, "data chunk of " + std::to_string(dataSize) +
                               " bytes ends inside a sample frame");
    // Zero passes the remainder test, so an empty data chunk needs its own check.
    if (dataSize == 0) return Fail(error, "no sample frames");

    out.channels = channels;
    out.sampleRate = static_cast<int>(rate);
    const size_t count = dataSize / (bits / 8);
    out.samples.resize(count);
    // 8-bit samples are unsigned around 128, so they are shifted and then scaled: 0 becomes
    // -32768, 128 becomes 0 and 255 becomes 32512.
    if (bits == 8) {
        for (size_t i = 0; i < count; ++i)
            out.samples[i] = static_cast<int16_t>((static_cast<int>(data[i]) - 128) * 256);
    } else {
        for (size_t i = 0; i < count; ++i) out.samples[i] = static_cast<int16_t>(U16(data + 2 * i));
    }
    return true;
}

// Channels and rate are written as given, without DecodeWav's checks. The 16-bit samples always
// fill an even number of bytes, so the data chunk needs no pad byte.
std::vector<uint8_t> EncodeWav(const PcmData& pcm) {
    const uint32_t channels = static_cast<uint32_t>(pcm.channels);
    const uint32_t rate = static_cast<uint32_t>(pcm.sampleRate);
    const uint32_t dataSize = static_cast<uint32_t>(pcm.samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataSize);
    PutId(out, "RIFF");
    // The 36 is the WAVE tag (4), the whole fmt chunk (24) and the data chunk's header (8). One
    // second of 44100 Hz stereo has 176400 data bytes, so 176436 is written.
    Put32(out, 36 + dataSize);
    PutId(out, "WAVE");
    PutId(out, "fmt ");
    Put32(out, 16);
    Put16(out, kFormatPcm);
    Put16(out, channels);
    Put32(out, rate);
    Put32(out, rate * channels * 2);
    Put16(out, channels * 2);
    Put16(out, 16);
    PutId(out, "data");
    Put32(out, dataSize);
    for (int16_t s : pcm.samples) Put16(out, static_cast<uint16_t>(s));
    return out;
}

bool WriteWavFile(const std::string& path, const PcmData& pcm, std::string& error) {
    std::vector<uint8_t> bytes = EncodeWav(pcm);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return Fail(error, "cannot open " + path + " for writing");
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closed even after a short write, so the handle is not leaked. Closing also flushes buffered
    // bytes, so an error there counts as a failed write.
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed) return Fail(error, "cannot write " + path);
    return true;
}

}  // namespace engine
