/*
 * Decodes an Ogg Vorbis file held in memory by giving vorbisfile read, seek and tell callbacks
 * over a byte span. Open checks the stream and records its format; Read and Seek then go through
 * BuildCodebooks before they touch the decoder, and fail with an error when no stream is open.
 * position_ counts sample frames beside vorbisfile's own position, so that Read can stop at the
 * declared length. The bytes are borrowed, not copied.
 */
#include "platform/audio/ogg_vorbis_stream.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace engine {
namespace {

bool Fail(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

// Takes a long because ov_read returns one; the int codes of the open and seek calls widen to it.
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

// vorbisfile reads the file from memory through these.
struct MemoryStream {
    std::span<const uint8_t> bytes;
    size_t pos = 0;
};

// Follows fread: it copies whole items and returns their count. With 300 bytes left, a request for
// 8500 items of size 1 copies 300 and returns 300; at the end it returns 0, which vorbisfile takes
// as end of file.
size_t ReadMemory(void* ptr, size_t size, size_t count, void* source) {
    auto& s = *static_cast<MemoryStream*>(source);
    // A zero size would divide by zero below.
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
    // Comparing against the bytes left after base avoids overflow in base + offset. In a 1000-byte
    // file SEEK_END with offset 0 lands on 1000, which is allowed; offset 1 is refused and pos
    // stays put.
    if (offset > static_cast<ogg_int64_t>(s.bytes.size()) - base || base + offset < 0) return -1;
    s.pos = static_cast<size_t>(base + offset);
    return 0;
}

// The cast fits even a 32-bit long, because Open refuses more than INT_MAX bytes.
long TellMemory(void* source) {
    return static_cast<long>(static_cast<MemoryStream*>(source)->pos);
}

}  // namespace

// vorbisfile keeps a pointer to the memory stream: both live here, at a fixed address.
struct OggVorbisStream::Decoder {
    MemoryStream memory;
    OggVorbis_File vf{};
    // Set only once ov_open_callbacks has succeeded: a failed open has cleared vf itself, so the
    // destructor must not clear it again.
    bool open = false;
    enum class Books { Unbuilt, Built, Broken } books = Books::Unbuilt;
    ~Decoder() {
        if (open) ov_clear(&vf);
    }
};

OggVorbisStream::OggVorbisStream() = default;
OggVorbisStream::~OggVorbisStream() = default;

bool OggVorbisStream::Open(std::span<const uint8_t> bytes, std::string& error) {
    decoder_ = std::make_unique<Decoder>();
    position_ = 0;
    if (bytes.size() > static_cast<size_t>(INT_MAX)) return Fail(error, "file too large");
    decoder_->memory = MemoryStream{bytes};
    // No close callback, as the bytes belong to the caller.
    const ov_callbacks callbacks{ReadMemory, SeekMemory, nullptr, TellMemory};
    const int opened = ov_open_callbacks(&decoder_->memory, &decoder_->vf, nullptr, 0, callbacks);
    if (opened < 0) {
        decoder_.reset();
        return Fail(error, std::string("not a readable Vorbis stream: ") + VorbisErrorText(opened));
    }
    decoder_->open = true;
    OggVorbis_File* vf = &decoder_->vf;
    if (ov_streams(vf) != 1) return Fail(error, "chained Vorbis streams are not supported");
    vorbis_info* info = ov_info(vf, -1);
    if (!info) return Fail(error, "no Vorbis stream information");
    if (info->channels != 1 && info->channels != 2)
        return Fail(error, std::to_string(info->channels) + " channels; only mono and stereo play");
    if (info->rate <= 0 || info->rate > INT_MAX)
        return Fail(error, "sample rate " + std::to_string(info->rate));
    const int64_t declared = ov_pcm_total(vf, -1);
    if (declared <= 0) return Fail(error, "no sample frames");
    format_ = {info->channels, static_cast<int>(info->rate), declared};
    // Index 1 asks for the long block; the library answers -1 when it has no setup, which becomes
    // 0 here.
    longBlock_ = std::max(vorbis_info_blocksize(info, 1), 0);
    return true;
}

// vorbisfile builds the codebooks' decode tables when it first decodes or seeks. A book whose code
// lengths build no code stops that half way and fails the call, but the next call takes the
// books as built and decodes with the empty ones (a division by zero). So they are built here
// once, before vorbisfile's first use, and a failure sticks.
bool OggVorbisStream::BuildCodebooks(std::string& error) {
    if (!decoder_ || !decoder_->open) return Fail(error, "the stream is not open");
    if (decoder_->books == Decoder::Books::Unbuilt) {
        // This state is thrown away, but the tables it builds stay with the stream's vorbis_info,
        // where vorbisfile's own decoder finds them.
        vorbis_dsp_state dsp;
        const bool built = vorbis_synthesis_init(&dsp, ov_info(&decoder_->vf, -1)) == 0;
        if (built) vorbis_dsp_clear(&dsp);  // the failed call has cleared it itself
        decoder_->books = built ? Decoder::Books::Built : Decoder::Books::Broken;
    }
    if (decoder_->books == Decoder::Books::Broken)
        return Fail(error, "its codebooks do not build (invalid code lengths)");
    return true;
}

int64_t OggVorbisStream::Read(int16_t* out, int64_t frames, std::string& error) {
    if (!BuildCodebooks(error)) return -1;
    const int channels = format_.channels;
    int64_t done = 0;
    // Cuts the request at the declared end: at 9000 of 10000 frames, asking for 4096 leaves 1000,
    // and at the end 0.
    frames = std::min(frames, format_.frames - position_);
    while (done < frames) {
        // vorbisfile hands out at most one packet's audio a call.
        const int64_t want = std::min<int64_t>(frames - done, 4096);
        int section = 0;
        // Asks for little-endian, 2-byte, signed samples. Sizes are in bytes both ways: 4096
        // stereo frames make a 16384-byte request, and 4096 bytes returned are 1024 frames.
        const long got = ov_read(&decoder_->vf, reinterpret_cast<char*>(out + done * channels),
                                 static_cast<int>(want * channels * 2), 0, 2, 1, &section);
        if (got < 0) {
            error = VorbisErrorText(got);
            return -1;
        }
        if (got == 0) {
            error = "truncated: decoded " + std::to_string(position_ + done) + " of " +
                    std::to_string(format_.frames) + " sample frames";
            return -1;
        }
        done += got / (2 * channels);
    }
    position_ += done;
    return done;
}

bool OggVorbisStream::Seek(int64_t frame, std::string& error) {
    if (!BuildCodebooks(error)) return false;
    frame = std::clamp<int64_t>(frame, 0, format_.frames);
    // The clamped frame may equal the length; the next Read then returns 0.
    if (const int r = ov_pcm_seek(&decoder_->vf, frame); r != 0)
        return Fail(error, std::string("cannot seek: ") + VorbisErrorText(r));
    position_ = frame;
    return true;
}

}  // namespace engine
