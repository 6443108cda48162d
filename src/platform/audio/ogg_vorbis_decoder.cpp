#include "platform/audio/ogg_vorbis_decoder.h"

#include <climits>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace engine {
namespace {

const char* VorbisErrorText(int code) {
    switch (code) {
        case VORBIS_outofmem: return "out of memory";
        case VORBIS_feature_not_supported: return "uses an unsupported Vorbis feature";
        case VORBIS_too_many_channels: return "too many channels";
        case VORBIS_unexpected_eof: return "unexpected end of data (truncated?)";
        case VORBIS_invalid_setup: return "invalid Vorbis setup header";
        case VORBIS_invalid_stream: return "invalid Vorbis stream";
        case VORBIS_missing_capture_pattern: return "no Ogg page found";
        case VORBIS_invalid_stream_structure_version: return "unknown Ogg page version";
        case VORBIS_continued_packet_flag_invalid: return "broken Ogg packet continuation";
        case VORBIS_incorrect_stream_serial_number: return "mixed Ogg streams";
        case VORBIS_invalid_first_page: return "invalid first Ogg page";
        case VORBIS_bad_packet_type: return "unexpected Vorbis packet";
        case VORBIS_cant_find_last_page: return "no last Ogg page";
        case VORBIS_ogg_skeleton_not_supported: return "Ogg skeleton streams are not supported";
        default: return "malformed stream";
    }
}

bool Fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

// stb_vorbis decodes a cut-off file as a shorter stream, so the page structure is checked first:
// whole pages back to back, the last one marked end-of-stream.
bool CheckPages(std::span<const uint8_t> b, std::string& error) {
    constexpr size_t kHeader = 27;  // up to and including the segment count
    constexpr uint8_t kEndOfStream = 0x04;
    size_t pos = 0;
    uint8_t lastFlags = 0;
    while (pos < b.size()) {
        if (b.size() - pos < kHeader)
            return Fail(error, "truncated: Ogg page header at byte " + std::to_string(pos));
        if (b[pos] != 'O' || b[pos + 1] != 'g' || b[pos + 2] != 'g' || b[pos + 3] != 'S')
            return Fail(error, "no Ogg page at byte " + std::to_string(pos));
        const size_t segments = b[pos + 26];
        if (b.size() - pos - kHeader < segments)
            return Fail(error, "truncated: Ogg page at byte " + std::to_string(pos));
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += b[pos + kHeader + i];
        const size_t pageEnd = pos + kHeader + segments + body;
        if (pageEnd > b.size())
            return Fail(error, "truncated: Ogg page at byte " + std::to_string(pos) +
                                   " runs past the end of the file");
        lastFlags = b[pos + 5];
        pos = pageEnd;
    }
    if (!(lastFlags & kEndOfStream))
        return Fail(error, "truncated: the last Ogg page does not end the stream");
    return true;
}

}  // namespace

bool DecodeOggVorbis(std::span<const uint8_t> bytes, PcmData& out, std::string& error) {
    if (bytes.size() < 4 || bytes[0] != 'O' || bytes[1] != 'g' || bytes[2] != 'g' ||
        bytes[3] != 'S')
        return Fail(error, "not an Ogg file");
    if (bytes.size() > static_cast<size_t>(INT_MAX)) return Fail(error, "file too large");
    if (!CheckPages(bytes, error)) return false;
    int code = 0;
    stb_vorbis* v =
        stb_vorbis_open_memory(bytes.data(), static_cast<int>(bytes.size()), &code, nullptr);
    if (!v) return Fail(error, std::string("not a readable Vorbis stream: ") + VorbisErrorText(code));

    const stb_vorbis_info info = stb_vorbis_get_info(v);
    if (info.channels != 1 && info.channels != 2) {
        stb_vorbis_close(v);
        return Fail(error, std::to_string(info.channels) + " channels; only mono and stereo play");
    }
    if (info.sample_rate == 0) {
        stb_vorbis_close(v);
        return Fail(error, "sample rate 0");
    }
    // The granule position of the last page: what a complete stream decodes to.
    const int64_t declared = stb_vorbis_stream_length_in_samples(v);

    out.channels = info.channels;
    out.sampleRate = static_cast<int>(info.sample_rate);
    out.samples.clear();
    if (declared > 0) out.samples.reserve(static_cast<size_t>(declared) * info.channels);
    short chunk[4096];
    for (;;) {
        int frames = stb_vorbis_get_samples_short_interleaved(v, info.channels, chunk,
                                                              static_cast<int>(std::size(chunk)));
        if (frames <= 0) break;
        out.samples.insert(out.samples.end(), chunk, chunk + frames * info.channels);
    }
    const int streamError = stb_vorbis_get_error(v);
    stb_vorbis_close(v);

    const int64_t decoded = out.frames();
    if (decoded == 0) return Fail(error, "no sample frames");
    if (declared > 0 && decoded < declared)
        return Fail(error, "truncated: decoded " + std::to_string(decoded) + " of " +
                               std::to_string(declared) + " sample frames");
    if (streamError != 0 && streamError != VORBIS_need_more_data && declared <= 0)
        return Fail(error, VorbisErrorText(streamError));
    return true;
}

}  // namespace engine
