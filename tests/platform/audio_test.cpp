// Audio: clip decoding (WAV, Ogg Vorbis, malformed files), scene fields, and playback heard
// through the loopback mix (or timed by the silent backend): main clip and one-shots, restart,
// end of play, pausing as a set, volume, the voice pool, and positioning against the listener.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/mix_capture.h"
#include "platform/audio/ogg_vorbis_decoder.h"
#include "platform/audio/wav_format.h"
#include "platform/core/log.h"
#include "platform/core/scene_loader.h"
#include "platform/testing/headless_world.h"

namespace {

using engine::AudioBackend;
using engine::AudioClip;
using engine::AudioListener;
using engine::AudioSource;
using engine::AudioSystem;
using engine::MixLevels;
using engine::PcmData;
using engine::Vector3;
using engine::testing::HeadlessWorld;

// A peak between these two limits, which lie a factor of 200 apart, fails both the silence checks
// and the sounding checks, so a faint leak or a barely audible tone is not passed as either.
constexpr float kSilent = 1e-4f;    // peak below this: nothing sounded
constexpr float kSounding = 0.02f;  // peak above this: a test tone sounded
// Half the 44100 frames a second that the mix renders, so test tones are resampled on their way
// into it.
constexpr int kClipRate = 22050;

// ABISMO_SOURCE_DIR has to come from the build as a string literal. An empty name yields the
// sounds directory itself, which the walk over the Ogg files relies on.
std::string SoundPath(const std::string& file) {
    return std::string(ABISMO_SOURCE_DIR) + "/assets/sounds/" + file;
}

// A file that can't be opened yields an empty vector rather than an error, so tests that go on to
// cut or edit the bytes first assert a minimum size.
std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A clip that is a 440 Hz sine of `amplitude` for `loud` seconds, then silence up to `total`.
std::shared_ptr<AudioClip> Tone(float loud, float total = -1, float amplitude = 0.5f) {
    // The default of -1 lands here and becomes `loud`, giving a tone with no silent tail. Raising
    // a short total also keeps loudFrames within the sample vector for the loop below.
    if (total < loud) total = loud;
    PcmData pcm;
    pcm.channels = 1;
    pcm.sampleRate = kClipRate;
    const int frames = static_cast<int>(std::lround(total * kClipRate));
    const int loudFrames = static_cast<int>(std::lround(loud * kClipRate));
    // The resize zero-fills, and that is the silent tail: Tone(0.2f, 1.0f) has 22050 frames, of
    // which the loop overwrites the first 4410.
    pcm.samples.resize(static_cast<size_t>(frames));
    for (int i = 0; i < loudFrames; ++i)
        pcm.samples[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(
            amplitude * 32767 * std::sin(2 * std::numbers::pi * 440.0 * i / kClipRate)));
    return std::make_shared<AudioClip>("tone", std::move(pcm));
}

// --- WAV files built byte by byte --------------------------------------------------------------

void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
// The low half goes first, so the four bytes come out little-endian as RIFF needs.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}
// Overwrites four bytes in place, little-endian, without growing the vector. The caller must make
// sure that `at + 4` does not pass its end.
void Patch32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
// The id must have at least four characters, since exactly four are copied. The size field counts
// the body alone; an odd body gets a pad byte that the size leaves out. A three-byte body
// therefore takes 8 + 3 + 1 = 12 bytes while its size field says 3.
void PutChunk(std::vector<uint8_t>& b, const char* id, const std::vector<uint8_t>& body) {
    b.insert(b.end(), id, id + 4);
    Put32(b, static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1) b.push_back(0);
}

// What BuildWav writes. The defaults make a valid file, so a test changes just the field it is
// about. The default data is three little-endian 16-bit samples: -32768, 32767 and 1.
struct WavSpec {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    // Added to the correct block align, so a nonzero value makes the header contradict its own
    // channel count and bit depth.
    int blockAlignDelta = 0;
    // Replaces `format` in the header with 0xFFFE and appends the extension, where extensibleCode
    // then names the real format.
    bool extensible = false;
    uint16_t extensibleCode = 1;  // the sub-format's code: 1 PCM, 3 float
    std::vector<uint8_t> data{0x00, 0x80, 0xff, 0x7f, 0x01, 0x00};
    std::vector<std::pair<std::string, std::vector<uint8_t>>> extraChunks;  // before fmt
    bool dataFirst = false;
};

// Gives a 16-byte body, or 40 bytes when extensible. Nothing is validated, because the malformed
// cases need wrong values written out just as they are given.
std::vector<uint8_t> FmtBody(const WavSpec& s) {
    std::vector<uint8_t> fmt;
    Put16(fmt, s.extensible ? 0xFFFE : s.format);
    Put16(fmt, s.channels);
    Put32(fmt, s.rate);
    // Stereo at 16 bits gives 2 * 2 = 4 bytes a frame and, at 22050 Hz, a byte rate of 88200. The
    // delta goes into both fields, so the byte rate agrees with the altered align.
    const uint32_t align = static_cast<uint32_t>(s.channels * (s.bits / 8) + s.blockAlignDelta);
    Put32(fmt, s.rate * align);
    Put16(fmt, align);
    Put16(fmt, s.bits);
    if (s.extensible) {
        // The number of extension bytes that follow: 2 for the bits, 4 for the mask, 2 for the
        // code and 14 for the tail make 22.
        Put16(fmt, 22);
        Put16(fmt, s.bits);
        Put32(fmt, s.channels == 2 ? 3 : 4);
        const uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                  0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        // The sub-format's first two bytes are the part that varies between PCM and float; the 14
        // after them are fixed.
        Put16(fmt, s.extensibleCode);
        fmt.insert(fmt.end(), tail, tail + 14);
    }
    return fmt;
}

// The RIFF size counts the WAVE tag and the chunks but not the eight bytes before them. A default
// WavSpec gives 24 bytes of fmt chunk and 14 of data chunk: a size of 42 in a file of 50 bytes.
std::vector<uint8_t> Wrap(const std::vector<uint8_t>& chunks) {
    std::vector<uint8_t> b{'R', 'I', 'F', 'F'};
    Put32(b, static_cast<uint32_t>(4 + chunks.size()));
    b.insert(b.end(), {'W', 'A', 'V', 'E'});
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}

// Extra chunks go first whatever dataFirst says, so the first of them begins at byte 12. The
// oversized chunk case patches its size field at byte 16 on that basis.
std::vector<uint8_t> BuildWav(const WavSpec& s) {
    std::vector<uint8_t> chunks;
    for (const auto& [id, body] : s.extraChunks) PutChunk(chunks, id.c_str(), body);
    if (s.dataFirst) PutChunk(chunks, "data", s.data);
    PutChunk(chunks, "fmt ", FmtBody(s));
    if (!s.dataFirst) PutChunk(chunks, "data", s.data);
    return Wrap(chunks);
}

// --- decoding ----------------------------------------------------------------------------------

struct ValidWavCase {
    const char* name;
    WavSpec spec;
    int channels;
    std::vector<int16_t> samples;
};

TEST(WavDecode, ReadsEveryPcmLayoutItAccepts) {
    WavSpec eightBit;
    eightBit.bits = 8;
    // Unsigned 8-bit is centred on 128 and scaled by 256: 0 gives -32768, 128 gives 0, and 255
    // gives 127 * 256 = 32512, a little short of the 16-bit maximum.
    eightBit.data = {0, 128, 255};
    WavSpec stereo;
    stereo.channels = 2;
    // Two frames, left sample before right: 1 and -1, then 0x4000 = 16384 and 0xc000 = -16384.
    stereo.data = {0x01, 0x00, 0xff, 0xff, 0x00, 0x40, 0x00, 0xc0};
    WavSpec extensible;
    extensible.extensible = true;
    WavSpec oddChunkFirst;
    // The three-byte body forces the reader to step over a pad byte, without which every later
    // header would be read one byte off. The empty body checks that a chunk of size zero still
    // moves the reader on.
    oddChunkFirst.extraChunks = {{"LIST", {1, 2, 3}}, {"junk", {}}};
    WavSpec dataFirst;
    dataFirst.dataFirst = true;
    const std::vector<ValidWavCase> cases = {
        {"16-bit mono", WavSpec{}, 1, {-32768, 32767, 1}},
        {"8-bit mono, unsigned", eightBit, 1, {-32768, 0, 32512}},
        {"16-bit stereo", stereo, 2, {1, -1, 16384, -16384}},
        {"extensible header", extensible, 1, {-32768, 32767, 1}},
        {"odd-sized unknown chunk before fmt", oddChunkFirst, 1, {-32768, 32767, 1}},
        {"data before fmt", dataFirst, 1, {-32768, 32767, 1}},
    };
    for (const ValidWavCase& c : cases) {
        SCOPED_TRACE(c.name);
        PcmData pcm;
        std::string error;
        ASSERT_TRUE(engine::DecodeWav(BuildWav(c.spec), pcm, error)) << error;
        EXPECT_EQ(pcm.channels, c.channels);
        EXPECT_EQ(pcm.sampleRate, 22050);
        EXPECT_EQ(pcm.samples, c.samples);
    }
}

TEST(WavDecode, TrailingBytesAfterTheRiffChunkAreIgnored) {
    std::vector<uint8_t> bytes = BuildWav(WavSpec{});
    // The RIFF size is left as it was, so these ten bytes lie outside the declared file. Bytes
    // that the size does cover are an error, as the stray bytes case below shows.
    bytes.insert(bytes.end(), {'I', 'D', '3', 0, 0, 0, 0, 0, 0, 0});
    PcmData pcm;
    std::string error;
    ASSERT_TRUE(engine::DecodeWav(bytes, pcm, error)) << error;
    EXPECT_EQ(pcm.samples.size(), 3u);
}

// `bytes` is a function, so a case's file is built when its turn comes. `error` is matched as a
// substring, which leaves the rest of the message free to change.
struct BadWavCase {
    const char* name;
    std::function<std::vector<uint8_t>()> bytes;
    const char* error;  // a part of the message
};

TEST(WavDecode, RejectsMalformedFilesSayingWhy) {
    // Turns an edit of the default WavSpec into a builder, for faults that BuildWav can write.
    auto with = [](auto edit) {
        return [edit] {
            WavSpec s;
            edit(s);
            return BuildWav(s);
        };
    };
    // For files BuildWav can't produce, such as one with a missing or doubled chunk. The RIFF
    // header around the chunks stays correct, so the chunk list is the sole fault.
    auto chunks = [](auto build) {
        return [build] {
            std::vector<uint8_t> c;
            build(c);
            return Wrap(c);
        };
    };
    const std::vector<BadWavCase> cases = {
        {"empty", [] { return std::vector<uint8_t>{}; }, "too short"},
        {"eleven bytes",
         [] { return std::vector<uint8_t>{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V'}; },
         "too short"},
        {"not RIFF",
         [] {
             auto b = BuildWav(WavSpec{});
             b[3] = 'X';
             return b;
         },
         "not a RIFF"},
        {"RIFF but not WAVE",
         [] {
             auto b = BuildWav(WavSpec{});
             std::memcpy(b.data() + 8, "AVI ", 4);
             return b;
         },
         "not WAVE"},
        {"RIFF size beyond the file",
         [] {
             auto b = BuildWav(WavSpec{});
             // The correct value is the length less 8, so the declared file runs eight bytes past
             // the real end.
             Patch32(b, 4, static_cast<uint32_t>(b.size()));
             return b;
         },
         "truncated"},
        {"no fmt chunk", chunks([](auto& c) {
             PutChunk(c, "data", {0, 0});
         }),
         "no fmt chunk"},
        {"no data chunk", chunks([](auto& c) { PutChunk(c, "fmt ", FmtBody(WavSpec{})); }),
         "no data chunk"},
        {"two fmt chunks", chunks([](auto& c) {
             PutChunk(c, "fmt ", FmtBody(WavSpec{}));
             PutChunk(c, "fmt ", FmtBody(WavSpec{}));
             PutChunk(c, "data", {0, 0});
         }),
         "two fmt"},
        {"fmt chunk too short", chunks([](auto& c) {
             auto fmt = FmtBody(WavSpec{});
             // Two bytes short of the 16 that a plain PCM header takes.
             fmt.resize(14);
             PutChunk(c, "fmt ", fmt);
             PutChunk(c, "data", {0, 0});
         }),
         "fmt chunk too short"},
        {"ADPCM", with([](WavSpec& s) { s.format = 2; }), "only PCM"},
        {"32-bit float", with([](WavSpec& s) {
             s.format = 3;
             s.bits = 32;
             // Four bytes make one whole 32-bit frame, so the format code is the one thing left to
             // object to.
             s.data = {0, 0, 0, 0};
         }),
         "only PCM"},
        {"extensible float", with([](WavSpec& s) {
             s.extensible = true;
             s.extensibleCode = 3;
         }),
         "not PCM"},
        {"extensible header cut short", chunks([](auto& c) {
             WavSpec s;
             s.extensible = true;
             auto fmt = FmtBody(s);
             // Keeps the 16 basic bytes and the extension's length field, which still promises 22
             // bytes that are no longer there.
             fmt.resize(18);
             PutChunk(c, "fmt ", fmt);
             PutChunk(c, "data", {0, 0});
         }),
         "extensible fmt chunk too short"},
        {"no channels", with([](WavSpec& s) { s.channels = 0; }), "channels"},
        {"three channels", with([](WavSpec& s) { s.channels = 3; }), "channels"},
        {"24-bit", with([](WavSpec& s) { s.bits = 24; }), "24-bit"},
        {"sample rate 0", with([](WavSpec& s) { s.rate = 0; }), "sample rate 0"},
        {"block align off", with([](WavSpec& s) { s.blockAlignDelta = 2; }), "block align"},
        {"data ends inside a frame", with([](WavSpec& s) {
             s.channels = 2;
             // Six bytes are one and a half stereo frames of four bytes each.
             s.data = {1, 0, 2, 0, 3, 0};
         }),
         "inside a sample frame"},
        {"no sample frames", with([](WavSpec& s) { s.data.clear(); }), "no sample frames"},
        {"data chunk longer than the file",
         [] {
             auto b = BuildWav(WavSpec{});
             // The file ends with this four-byte field and six bytes of data. The value is close
             // enough to 2^32 that adding it to an offset in 32 bits would wrap to a small number
             // and look in range.
             Patch32(b, b.size() - 6 - 4, 0xFFFFFFF0u);  // the data chunk's size field
             return b;
         },
         "chunk 'data'"},
        {"unknown chunk of size 4 GiB",
         [] {
             WavSpec s;
             s.extraChunks = {{"big!", {}}};
             auto b = BuildWav(s);
             // Byte 12 holds the chunk's id and byte 16 its size. The size is odd, so rounding it
             // up for the pad byte in 32 bits would wrap to 0 and the chunk would seem empty.
             Patch32(b, 16, 0xFFFFFFFFu);  // the first chunk's size field
             return b;
         },
         "chunk 'big!'"},
        {"stray bytes where a chunk header should be",
         [] {
             auto b = BuildWav(WavSpec{});
             b.insert(b.end(), {'j', 'u', 'n', 'k'});
             // The size is made to take in the four new bytes. Otherwise they would count as
             // trailing bytes after the RIFF chunk, which are ignored.
             Patch32(b, 4, static_cast<uint32_t>(b.size() - 8));
             return b;
         },
         "truncated chunk header"},
    };
    for (const BadWavCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = c.bytes();
        PcmData pcm;
        std::string error;
        EXPECT_FALSE(engine::DecodeWav(bytes, pcm, error));
        EXPECT_FALSE(error.empty());
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(WavDecode, EveryCutOfARealFileIsRejected) {
    const std::vector<uint8_t> whole = ReadBytes(SoundPath("button_press.wav"));
    ASSERT_GT(whole.size(), 44u);
    // Runs from the empty file to one byte short of the whole. With the RIFF size rewritten this
    // needs a sound whose data chunk comes last: a cut just before a later chunk would leave a
    // complete file, and the decoder would rightly accept it.
    for (size_t length = 0; length < whole.size(); ++length) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(length));
        PcmData pcm;
        std::string error;
        ASSERT_FALSE(engine::DecodeWav(cut, pcm, error)) << "cut at " << length;
        // The same cut with the RIFF size rewritten to fit, as a careless writer would leave it:
        // the chunks themselves must give the cut away.
        if (length >= 12) {
            // From 12 bytes up the RIFF header and WAVE tag are complete. At exactly 12 the size
            // becomes 4, the tag alone with no chunks after it.
            Patch32(cut, 4, static_cast<uint32_t>(length - 8));
            ASSERT_FALSE(engine::DecodeWav(cut, pcm, error)) << "cut at " << length;
            ASSERT_FALSE(error.empty());
        }
    }
}

TEST(WavDecode, EncodedPcmReadsBackTheSame) {
    PcmData pcm;
    pcm.channels = 2;
    pcm.sampleRate = 44100;
    // Three stereo frames that include both ends of the 16-bit range, so clamping, rounding or
    // swapped channels would show up in the comparison.
    pcm.samples = {0, -1, 32767, -32768, 1234, -4321};
    PcmData back;
    std::string error;
    ASSERT_TRUE(engine::DecodeWav(engine::EncodeWav(pcm), back, error)) << error;
    EXPECT_EQ(back.channels, 2);
    EXPECT_EQ(back.sampleRate, 44100);
    EXPECT_EQ(back.samples, pcm.samples);
}

TEST(AudioClipLoad, GameSoundsDecodeToMonoAt22050) {
    for (const char* file : {"button_press.wav", "beep_error.wav", "door_open.ogg",
                             "footstep_1.ogg", "lamp_buzz.ogg"}) {
        SCOPED_TRACE(file);
        std::string error;
        std::shared_ptr<AudioClip> clip = AudioClip::LoadFile(SoundPath(file), error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->name(), std::filesystem::path(file).stem().string());
        EXPECT_EQ(clip->path(), SoundPath(file));
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_EQ(clip->sampleRate(), 22050);
        // Samples and frames are equal in number because these sounds are mono.
        EXPECT_EQ(static_cast<int64_t>(clip->samples().size()), clip->frames());
        EXPECT_NEAR(clip->length(), static_cast<float>(clip->frames()) / 22050, 1e-6);
        EXPECT_GT(clip->length(), 0.02f);
        EXPECT_LT(clip->length(), 60.0f);
        int peak = 0;
        // Widened to int before taking the magnitude, since that of -32768 does not fit in 16
        // bits.
        for (int16_t s : clip->samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 1000) << "decoded to near silence";
    }
}

TEST(AudioClipLoad, EveryOggInTheGameDecodesWhole) {
    int count = 0;
    // The directory comes in no particular order, so the trace names the file that fails.
    for (const auto& entry : std::filesystem::directory_iterator(SoundPath(""))) {
        if (entry.path().extension() != ".ogg") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++count;
        std::string error;
        std::shared_ptr<AudioClip> clip = AudioClip::LoadFile(entry.path().string(), error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_EQ(clip->sampleRate(), 22050);
    }
    // Without this lower bound a wrong or empty directory would pass with nothing checked.
    EXPECT_GT(count, 10);
}

TEST(OggDecode, RejectsBrokenStreamsSayingWhy) {
    const std::vector<uint8_t> whole = ReadBytes(SoundPath("door_open.ogg"));
    ASSERT_GT(whole.size(), 200u);
    auto prefix = [&](size_t n) {
        return std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(n));
    };
    std::vector<uint8_t> unterminated = whole;
    // Three of the four bytes that open a page, so the tail looks like a page that never gets
    // going.
    unterminated.insert(unterminated.end(), {'O', 'g', 'g'});
    std::vector<uint8_t> scrambled = whole;
    // XOR with a nonzero constant changes each byte in the range. The start at 60 leaves the first
    // page's own header readable, and the checksums are not recomputed. The size check is needed
    // because only 200 bytes are asserted above.
    for (size_t i = 60; i < 400 && i < scrambled.size(); ++i) scrambled[i] ^= 0x5a;
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
        {"not Ogg", BuildWav(WavSpec{})},
        {"only the capture pattern", {'O', 'g', 'g', 'S'}},
        {"cut inside the first page header", prefix(20)},
        {"first half", prefix(whole.size() / 2)},
        {"all but the last byte", prefix(whole.size() - 1)},
        {"garbage after the last page", unterminated},
        {"scrambled headers", scrambled},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        PcmData pcm;
        std::string error;
        EXPECT_FALSE(engine::DecodeOggVorbis(bytes, pcm, error));
        EXPECT_FALSE(error.empty());
    }
}

// --- Ogg pages edited in place ----------------------------------------------------------------

// The Ogg page checksum: CRC-32, polynomial 0x04c11db7, not reflected, over the page with its
// checksum field zeroed.
uint32_t OggCrc(const uint8_t* p, size_t n) {
    // Starts at zero and is not inverted at the end, so the common reflected CRC-32 of zip files
    // gives a different value and can't stand in for this.
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        // The byte enters at the top of the register because bits are taken highest first. The
        // inner loop shifts eight times and folds the polynomial in whenever a set bit leaves the
        // top.
        crc ^= static_cast<uint32_t>(p[i]) << 24;
        for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

// Byte offsets into the file, with `end` one past the page's last byte, so it is also where the
// next page begins.
struct OggPage {
    size_t begin, end;
};

// Finds pages by their lengths alone. A header has 27 fixed bytes, the last being the segment
// count, then one length byte per segment; the body is the sum of those. Two segments of 255 and
// 10 bytes make a page of 27 + 2 + 265 = 294 bytes.
std::vector<OggPage> OggPages(const std::vector<uint8_t>& b) {
    std::vector<OggPage> pages;
    for (size_t pos = 0; pos + 27 <= b.size();) {
        const size_t segments = b[pos + 26];
        size_t end = pos + 27 + segments;
        for (size_t i = 0; i < segments; ++i) end += b[pos + 27 + i];
        pages.push_back({pos, end});
        pos = end;
    }
    return pages;
}

// Gives the page holding byte `at` a valid checksum again, so the edit reaches the decoder.
void ResealPage(std::vector<uint8_t>& b, size_t at) {
    // The page bounds are worked out from the bytes as they now stand, after the edit. A position
    // outside every page leaves the vector unchanged.
    for (const OggPage& page : OggPages(b)) {
        if (at < page.begin || at >= page.end) continue;
        // The field has to be zero while the checksum is computed, as the format defines it; with
        // the old value left in, the result would be wrong.
        Patch32(b, page.begin + 22, 0);
        Patch32(b, page.begin + 22, OggCrc(b.data() + page.begin, page.end - page.begin));
    }
}

// The offset of the user comment count in the Vorbis comment header.
size_t CommentCountOffset(const std::vector<uint8_t>& b) {
    // The packet type 3 followed by the codec name marks the comment header, and its seven bytes
    // are what the offset below skips.
    static const uint8_t kTag[] = {0x03, 'v', 'o', 'r', 'b', 'i', 's'};
    auto it = std::search(b.begin(), b.end(), std::begin(kTag), std::end(kTag));
    EXPECT_NE(it, b.end());
    const size_t vendor = static_cast<size_t>(it - b.begin()) + 7;
    // Little-endian like the rest of the header. The top byte is made unsigned before its shift,
    // so a value of 0x80 or more does not run into the sign bit of an int.
    const uint32_t vendorLength = b[vendor] | b[vendor + 1] << 8 | b[vendor + 2] << 16 |
                                  static_cast<uint32_t>(b[vendor + 3]) << 24;
    // The count follows the vendor string and that string's four-byte length. A 30-byte vendor
    // string puts it 7 + 4 + 30 = 41 bytes after the start of the tag.
    return vendor + 4 + vendorLength;
}

TEST(OggDecode, EditedHeadersAndPagesAreRejectedNotTrusted) {
    const std::vector<uint8_t> whole = ReadBytes(SoundPath("door_open.ogg"));
    ASSERT_GT(whole.size(), 200u);
    const size_t count = CommentCountOffset(whole);
    const std::vector<OggPage> pages = OggPages(whole);
    ASSERT_GE(pages.size(), 3u);
    // The page's granule position, its eight-byte running count of sample frames, starts at byte
    // 6. On the last page it gives the length of the whole stream.
    const size_t lastGranule = pages.back().begin + 6;

    // Works on a fresh copy, so edits do not add up. Without `reseal` the stored checksum no
    // longer fits the page; the case that overwrites the checksum itself needs that, since
    // resealing would put the right value back.
    auto edit = [&](size_t at, uint32_t value, bool reseal) {
        std::vector<uint8_t> b = whole;
        Patch32(b, at, value);
        if (reseal) ResealPage(b, at);
        return b;
    };
    std::vector<uint8_t> endless = whole;  // the last page claims 2^33 sample frames
    Patch32(endless, lastGranule, 0);
    // The high half of the eight-byte count: 2 * 2^32 = 2^33. The low half is zero, so a reader
    // that kept just 32 bits would see an empty stream instead of a huge one.
    Patch32(endless, lastGranule + 4, 2);
    ResealPage(endless, lastGranule);

    const std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
        {"comment count 0x40000000", edit(count, 0x40000000u, true)},
        {"comment count 0xffffffff", edit(count, 0xffffffffu, true)},
        {"comment count 0x40000000, checksum left stale", edit(count, 0x40000000u, false)},
        {"audio page checksum wrong", edit(pages[pages.size() / 2].begin + 22, 0x12345678u, false)},
        {"last page declares 2^33 sample frames", endless},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        PcmData pcm;
        std::string error;
        EXPECT_FALSE(engine::DecodeOggVorbis(bytes, pcm, error));
        EXPECT_FALSE(error.empty());
        // Capacity rather than size, because a large reserve shows there even when no sample was
        // written. The limit is 4096 samples for each byte of the file, which stays below 2^33 for
        // files under 2 MiB.
        EXPECT_LE(pcm.samples.capacity(), whole.size() * 4096) << "reserved what the file declares";
    }
}

// Single-byte changes to a shipped Ogg, each made to pass the page checksum: every byte of the
// header pages, every 16th of the audio. Each either decodes or fails with a reason; none crashes.
TEST(OggDecode, NoByteEditCrashesTheDecoder) {
    const std::vector<uint8_t> whole = ReadBytes(SoundPath("pickup.ogg"));
    const std::vector<OggPage> pages = OggPages(whole);
    ASSERT_GE(pages.size(), 3u);
    const size_t headers = pages[1].end;  // identification, comments and setup
    // None is zero, so the chosen byte does change. They range from one low or high bit to the
    // whole byte inverted.
    static const uint8_t kMasks[] = {0x01, 0x80, 0xff, 0x10, 0x7f};
    int rejected = 0, decoded = 0;
    // Steps by 1 up to the end of the header pages and by 16 after that. As 16 leaves a remainder
    // of 1 when divided by 5, the masks keep taking turns in the audio too.
    for (size_t at = 0; at < whole.size(); at += at < headers ? 1 : 16) {
        std::vector<uint8_t> b = whole;
        b[at] ^= kMasks[at % std::size(kMasks)];
        // Tells whether the edit hit a page's checksum field, bytes 22 to 25. Resealing would then
        // restore the original value and undo the edit, so such a change is left in as a bad
        // checksum.
        const bool checksum = std::any_of(pages.begin(), pages.end(), [&](const OggPage& p) {
            return at >= p.begin + 22 && at < p.begin + 26;
        });
        if (!checksum) ResealPage(b, at);  // so the change reaches the decoder
        PcmData pcm;
        std::string error;
        if (!engine::DecodeOggVorbis(b, pcm, error)) {
            ++rejected;
            EXPECT_FALSE(error.empty()) << "byte " << at;
        } else {
            ++decoded;
            EXPECT_GT(pcm.frames(), 0) << "byte " << at;
        }
    }
    // Both outcomes must occur, or the edits would have tested one path through the decoder alone.
    EXPECT_GT(rejected, 0);
    EXPECT_GT(decoded, 0);
}

TEST(AudioClipLoad, AssetsAreDecodedOnceAndFailuresNameTheFile) {
    std::string error;
    auto a = engine::AssetTraits<AudioClip>::Load(SoundPath("pickup.ogg"), error);
    auto b = engine::AssetTraits<AudioClip>::Load(SoundPath("pickup.ogg"), error);
    ASSERT_TRUE(a) << error;
    // Compares pointers: the second load returns the very object the first one made, which `a`
    // keeps alive in the meantime.
    EXPECT_EQ(a, b);

    auto missing = engine::AssetTraits<AudioClip>::Load(SoundPath("no_such_sound.ogg"), error);
    EXPECT_FALSE(missing);
    EXPECT_NE(error.find("no_such_sound.ogg"), std::string::npos) << error;
}

TEST(AudioClipLoad, ClipsMadeInCodeMustBeWholeMonoOrStereoFrames) {
    auto make = [](int channels, int rate, size_t samples) {
        PcmData pcm;
        pcm.channels = channels;
        pcm.sampleRate = rate;
        pcm.samples.resize(samples);
        return AudioClip("x", std::move(pcm));
    };
    EXPECT_NO_THROW(make(2, 44100, 4));
    // Three samples are one whole frame of three channels, so the channel count is the only thing
    // to refuse here.
    EXPECT_THROW(make(3, 44100, 3), std::invalid_argument);
    EXPECT_THROW(make(1, 0, 3), std::invalid_argument);
    // Three samples in stereo leave half a frame over.
    EXPECT_THROW(make(2, 44100, 3), std::invalid_argument);
}

// --- scene files -------------------------------------------------------------------------------

TEST(AudioSourceScene, FieldsComeFromTheSceneFile) {
    HeadlessWorld world;
    engine::json scene = engine::json::parse(R"({ "objects": [ { "name": "Lamp",
        "components": [ { "type": "AudioSource", "clip": "sounds/lamp_buzz.ogg", "volume": 0.25,
                          "loop": true, "playOnAwake": false, "spatialBlend": 0,
                          "minDistance": 2, "maxDistance": 9, "ignorePause": true } ] },
        { "name": "Camera", "components": [ { "type": "AudioListener" } ] } ] })");
    auto objects = engine::SceneBuilder::BuildJson(world, scene, "test.json");
    ASSERT_EQ(objects.size(), 2u);
    auto* source = objects[0]->GetComponent<AudioSource>();
    ASSERT_TRUE(source);
    ASSERT_TRUE(source->clip);
    // The clip takes its name from the file without directory or extension.
    EXPECT_EQ(source->clip->name(), "lamp_buzz");
    EXPECT_FLOAT_EQ(source->volume, 0.25f);
    EXPECT_TRUE(source->loop);
    EXPECT_FALSE(source->playOnAwake);
    EXPECT_FLOAT_EQ(source->spatialBlend, 0);
    EXPECT_FLOAT_EQ(source->minDistance, 2);
    EXPECT_FLOAT_EQ(source->maxDistance, 9);
    EXPECT_TRUE(source->ignorePause);
    EXPECT_TRUE(objects[1]->GetComponent<AudioListener>());
}

TEST(AudioSourceScene, BadValuesFailTheLoadNamingTheField) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"("clip": "sounds/no_such_sound.ogg")", "clip"},
        {R"("clip": 3)", "clip"},
        {R"("volume": 1.5)", "volume"},
        {R"("spatialBlend": -0.1)", "spatialBlend"},
    };
    for (const auto& [field, name] : cases) {
        // The trace shows the JSON fragment that was spliced into the one AudioSource, which tells
        // the two `clip` cases apart: a missing file and a value of the wrong type.
        SCOPED_TRACE(field);
        HeadlessWorld world;
        engine::json scene = engine::json::parse(
            R"({ "objects": [ { "name": "Src", "components": [ { "type": "AudioSource", )" + field +
            " } ] } ] }");
        try {
            engine::SceneBuilder::BuildJson(world, scene, "bad.json");
            // Reached only if the build did not throw. An exception of another type is not caught
            // here and fails the test by itself.
            ADD_FAILURE() << "the scene loaded";
        } catch (const engine::SceneError& e) {
            EXPECT_NE(e.message.find(name), std::string::npos) << e.message;
            // The object's name has to be in the message as well as the field's, so that the
            // faulty entry can be found in a scene with many sources.
            EXPECT_NE(e.message.find("Src"), std::string::npos) << e.message;
        }
    }
}

// --- playback ----------------------------------------------------------------------------------

// A started world with a listener at the origin looking along -Z, on the loopback backend unless
// a test switches it.
class AudioPlayback : public ::testing::Test {
protected:
    void SetUp() override {
        listener = &world.Spawn<AudioListener>("Listener");
        world.StartScene();
        // Fetched after StartScene and kept for the whole test; the helpers below read the mix
        // through it, which is why a missing mix ends the test here.
        audio = &world.GetFacility<AudioSystem>();
        ASSERT_EQ(audio->backend(), AudioBackend::Loopback) << "the loopback mix must always open";
        ASSERT_TRUE(audio->mix());
    }

    // Spawns a source that waits for Play and sounds the same in both ears. `init` runs last, so
    // it can override these settings, and it runs before the source wakes: setting playOnAwake
    // there is enough to have it playing when this returns.
    AudioSource& Source(const std::string& name, std::shared_ptr<AudioClip> clip,
                        std::function<void(AudioSource&)> init = {}) {
        return world.Spawn<AudioSource>(name, [&](AudioSource& s) {
            s.clip = std::move(clip);
            s.playOnAwake = false;
            s.spatialBlend = 0;
            if (init) init(s);
        });
    }

    // Moves the world on and returns the levels of just that stretch. Sound mixed earlier does not
    // count, so a test that wants a change to settle first steps a frame before calling this.
    MixLevels Listen(float seconds) {
        audio->mix()->Mark();
        world.StepSeconds(seconds);
        return audio->mix()->SinceMark();
    }
    // Levels of the latest block alone, without moving time on.
    MixLevels LastFrame() const { return audio->mix()->LastBlockLevels(); }

    HeadlessWorld world;
    AudioSystem* audio = nullptr;
    AudioListener* listener = nullptr;
};

TEST_F(AudioPlayback, MixSoundsWhileAClipPlaysAndIsSilentAfterStop) {
    AudioSource& src = Source("Hum", Tone(2), [](AudioSource& s) { s.loop = true; });
    EXPECT_LT(Listen(0.1f).Peak(), kSilent) << "nothing plays yet";

    src.Play();
    EXPECT_TRUE(src.isPlaying());
    MixLevels playing = Listen(0.2f);
    EXPECT_GT(playing.Peak(), kSounding);
    // A sine of amplitude 0.5 has an RMS of about 0.35, so this asks for a sustained tone and not
    // just one loud sample.
    EXPECT_GT(playing.Rms(), 0.05f);

    src.Stop();
    EXPECT_FALSE(src.isPlaying());
    // The stop reaches the mix with this frame, and LastFrame then measures that block alone,
    // leaving out the tone heard before.
    world.StepFrame();
    EXPECT_LT(LastFrame().Peak(), kSilent);
    EXPECT_EQ(audio->activeVoiceCount(), 0);
}

TEST_F(AudioPlayback, FramesRenderUnscaledTimeCarryingTheFraction) {
    engine::MixCapture& mix = *audio->mix();
    const int64_t before = mix.framesRendered();
    world.time().timeScale = 0;  // the mix runs on unscaled time
    // A step of 0.013 s is 573.3 frames at 44100 Hz. Dropping the fraction each time would lose
    // about 30 frames over the 100 steps, far outside the tolerance of one.
    for (int i = 0; i < 100; ++i) world.StepFrame(0.013f);
    EXPECT_NEAR(static_cast<double>(mix.framesRendered() - before), 100 * 0.013 * 44100, 1.0);
    // The block interleaves left and right, so an odd size would mean half a frame.
    EXPECT_EQ(mix.lastBlock().size() % 2, 0u);
}

TEST_F(AudioPlayback, OneShotOverlapsTheMainClipAndOutlastsItsPlayAndStop) {
    AudioSource& src = Source("Radio", Tone(3), [](AudioSource& s) { s.loop = true; });
    src.Play();
    src.PlayOneShot(Tone(0.5f));
    EXPECT_EQ(audio->activeVoiceCount(), 2);
    world.StepSeconds(0.2f);

    // This comes 0.2 s into the one-shot. Had it been restarted as well, it would last until 0.7
    // s, and the final check at 0.55 s would still find a voice.
    src.Play();  // restarts the main clip only
    EXPECT_EQ(audio->activeVoiceCount(), 2);
    world.StepSeconds(0.1f);
    src.Stop();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(audio->activeVoiceCount(), 1);
    EXPECT_GT(Listen(0.15f).Peak(), kSounding) << "the one-shot goes on after Stop";

    // It ends 0.5 s after it began, not 0.5 s after the restart.
    world.StepSeconds(0.1f);
    EXPECT_EQ(audio->activeVoiceCount(), 0);
    EXPECT_LT(LastFrame().Peak(), kSilent);
}

TEST_F(AudioPlayback, PlayRestartsTheMainClipFromItsStart) {
    // Loud for its first 0.2 s, silent for the rest.
    AudioSource& src = Source("Knock", Tone(0.2f, 1.0f));
    src.Play();
    // Well past the loud 0.2 s and still inside the clip, so the silence comes from the clip's
    // tail and not from its end.
    world.StepSeconds(0.5f);
    EXPECT_NEAR(src.playbackTime(), 0.5f, 0.03f);
    EXPECT_LT(LastFrame().Peak(), kSilent) << "past the loud part";

    src.Play();
    world.StepFrame();
    EXPECT_LT(src.playbackTime(), 0.05f);
    EXPECT_GT(LastFrame().Peak(), kSounding) << "heard the start again";
    EXPECT_EQ(audio->activeVoiceCount(), 1) << "the old voice is gone";
}

TEST_F(AudioPlayback, SetVolumeActsOnWhatPlaysNow) {
    struct Case {
        const char* name;
        bool oneShot;
    };
    for (Case c : {Case{"main clip", false}, Case{"one-shot", true}}) {
        SCOPED_TRACE(c.name);
        AudioSource& src = Source(c.name, Tone(2));
        if (c.oneShot)
            src.PlayOneShot(src.clip);
        else
            src.Play();
        world.StepSeconds(0.1f);
        const float full = Listen(0.1f).Rms();
        src.SetVolume(0.5f);
        // Stepping past the change keeps the moment of transition out of the `half` measurement.
        world.StepFrame();  // the gain change settles
        const float half = Listen(0.1f).Rms();
        EXPECT_GT(full, 0.05f);
        EXPECT_NEAR(half / full, 0.5f, 0.05f);
        // Out of range on purpose: the value is clamped to 1.
        src.SetVolume(7);
        EXPECT_FLOAT_EQ(src.volume, 1);
        // Ends this case's voice, so the next case measures its own source alone.
        engine::Destroy(src.gameObject());
        world.StepFrame();
    }
}

TEST_F(AudioPlayback, MasterVolumeScalesTheWholeMix) {
    AudioSource& src = Source("Hum", Tone(2), [](AudioSource& s) { s.loop = true; });
    src.Play();
    world.StepSeconds(0.1f);
    const float full = Listen(0.1f).Rms();
    audio->SetVolume(0);
    world.StepFrame();
    EXPECT_LT(Listen(0.1f).Peak(), kSilent);
    audio->SetVolume(0.25f);
    world.StepFrame();
    // Measured after the volume was at zero, so this also shows that the source kept its voice
    // while muted and is heard again without a new Play.
    EXPECT_NEAR(Listen(0.1f).Rms() / full, 0.25f, 0.03f);
    EXPECT_TRUE(src.isPlaying());
}

TEST_F(AudioPlayback, DisablingOrDestroyingASourceStopsAllItsVoices) {
    struct Case {
        const char* name;
        std::function<void(AudioSource&)> end;
    };
    const std::vector<Case> cases = {
        {"component disabled", [](AudioSource& s) { s.SetEnabled(false); }},
        {"object deactivated", [](AudioSource& s) { s.gameObject().SetActive(false); }},
        {"object destroyed", [](AudioSource& s) { engine::Destroy(s.gameObject()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioSource& src = Source(c.name, Tone(2), [](AudioSource& s) { s.loop = true; });
        src.Play();
        src.PlayOneShot(Tone(2));
        world.StepFrame();
        ASSERT_EQ(audio->activeVoiceCount(), 2);
        c.end(src);
        // Checked before any frame is stepped: the voices are given up in the call itself. For the
        // source being destroyed this covers the one-shot too.
        EXPECT_EQ(audio->activeVoiceCount(), 0);
        world.StepFrame();
        EXPECT_LT(LastFrame().Peak(), kSilent);
    }
}

TEST_F(AudioPlayback, PlayOnAwakeStartsTheClipWhenTheSourceIsEnabled) {
    engine::LogCapture log;
    AudioSource& src = Source("Ambience", Tone(2), [](AudioSource& s) {
        s.playOnAwake = true;
        s.loop = true;
    });
    EXPECT_TRUE(src.isPlaying());
    src.gameObject().SetActive(false);
    EXPECT_FALSE(src.isPlaying());
    src.Play();  // refused: the object is inactive
    EXPECT_FALSE(src.isPlaying());
    EXPECT_TRUE(log.Contains("inactive or disabled"));
    // playOnAwake applies whenever the source becomes active, so this starts the clip without a
    // call to Play. The refused Play above is not what starts it.
    src.gameObject().SetActive(true);
    EXPECT_TRUE(src.isPlaying());
    EXPECT_GT(Listen(0.1f).Peak(), kSounding);
}

TEST_F(AudioPlayback, PauseAllHoldsEverySourceAndResumeAllLeavesTheOwnPausedOnesPaused) {
    AudioSource& music = Source("Music", Tone(3), [](AudioSource& s) { s.loop = true; });
    AudioSource& radio = Source("Radio", Tone(3), [](AudioSource& s) { s.loop = true; });
    // Has no clip of its own; a one-shot brings its clip along.
    AudioSource& steps = Source("Steps", nullptr);
    music.Play();
    radio.Play();
    steps.PlayOneShot(Tone(0.5f));
    world.StepSeconds(0.1f);
    radio.Pause();  // paused on its own, before the pause menu
    EXPECT_TRUE(radio.isPaused());
    EXPECT_FALSE(radio.isPlaying());
    const float radioAt = radio.playbackTime();

    audio->PauseAll();
    // What a pause menu would do as well. The mix runs on unscaled time, so the silence below is
    // the work of PauseAll and not of the stopped clock.
    world.time().timeScale = 0;
    const float musicAt = music.playbackTime();
    // Longer than the 0.4 s the one-shot has left, so it would have run out here if it were not
    // held.
    EXPECT_LT(Listen(0.6f).Peak(), kSilent) << "everything held";
    EXPECT_TRUE(music.isPlaying()) << "held with the mix, not stopped";
    EXPECT_FLOAT_EQ(music.playbackTime(), musicAt);
    EXPECT_EQ(audio->activeVoiceCount(), 3) << "the one-shot waits too";

    audio->ResumeAll();
    world.time().timeScale = 1;
    EXPECT_GT(Listen(0.2f).Peak(), kSounding);
    EXPECT_NEAR(music.playbackTime(), musicAt + 0.2f, 0.03f);
    EXPECT_TRUE(radio.isPaused());
    EXPECT_FLOAT_EQ(radio.playbackTime(), radioAt);
    EXPECT_EQ(audio->activeVoiceCount(), 3) << "the one-shot has 0.2 s left";
    world.StepSeconds(0.25f);
    // The two left are the music and the radio: a source paused on its own keeps its voice.
    EXPECT_EQ(audio->activeVoiceCount(), 2) << "the one-shot played out";

    radio.UnPause();
    EXPECT_TRUE(radio.isPlaying());
    world.StepSeconds(0.1f);
    EXPECT_NEAR(radio.playbackTime(), radioAt + 0.1f, 0.03f);
}

TEST_F(AudioPlayback, DuringPauseAllOnlyIgnorePauseSourcesSoundAndNewOnesWait) {
    AudioSource& menu = Source("Menu Click", Tone(2), [](AudioSource& s) { s.ignorePause = true; });
    AudioSource& door = Source("Door", Tone(2));
    audio->PauseAll();
    door.Play();
    EXPECT_LT(Listen(0.1f).Peak(), kSilent);
    // The play is accepted but its clock stands still, so nothing of the clip is lost while it
    // waits.
    EXPECT_FLOAT_EQ(door.playbackTime(), 0);

    menu.Play();
    EXPECT_GT(Listen(0.1f).Peak(), kSounding);
    EXPECT_GT(menu.playbackTime(), 0.05f);

    audio->ResumeAll();
    world.StepSeconds(0.1f);
    EXPECT_NEAR(door.playbackTime(), 0.1f, 0.03f) << "it began at ResumeAll";
}

TEST_F(AudioPlayback, OneShotsBeyondThePoolCutTheOldestButNeverAMainClip) {
    AudioSource& music = Source("Music", Tone(3), [](AudioSource& s) { s.loop = true; });
    AudioSource& sfx = Source("Sfx", nullptr);
    music.Play();
    std::vector<std::shared_ptr<AudioClip>> clips;
    // Each clip is 0.01 s longer than the one before, so the time a voice ends tells which clip it
    // was. Five more than the pool holds, with the music taking one voice, means six have to be
    // cut.
    for (int i = 0; i < audio->voiceCount() + 5; ++i) clips.push_back(Tone(0.5f + 0.01f * i));
    for (const auto& c : clips) {
        sfx.PlayOneShot(c);
        EXPECT_LE(audio->activeVoiceCount(), audio->voiceCount());
    }
    EXPECT_EQ(audio->activeVoiceCount(), audio->voiceCount());
    EXPECT_TRUE(music.isPlaying());
    // The survivors are the newest: the longest clips, so the last to end.
    world.StepSeconds(0.5f + 0.01f * 5);
    // The clips cut are the first six, 0.50 to 0.55 s long, and the shortest survivor lasts 0.56
    // s. After 0.55 s all are still sounding; had a later clip been cut instead, a shorter one
    // would have ended by now and the count would be lower.
    EXPECT_EQ(audio->activeVoiceCount(), audio->voiceCount());
}

TEST_F(AudioPlayback, ClipAtAPointPlaysOutAndASceneLoadCutsIt) {
    audio->PlayClipAtPoint(Tone(0.3f), {-4, 0, 0});
    const MixLevels l = Listen(0.1f);
    EXPECT_GT(l.rms[0], 1.5f * l.rms[1]) << "heard from the left";
    world.StepSeconds(0.3f);
    EXPECT_EQ(audio->activeVoiceCount(), 0);

    // Two seconds long, so its voice can't have ended by itself before the scene is unloaded.
    audio->PlayClipAtPoint(Tone(2), {0, 0, -2});
    world.StepFrame();
    EXPECT_EQ(audio->activeVoiceCount(), 1);
    world.UnloadScene();
    EXPECT_EQ(audio->activeVoiceCount(), 0);
}

// --- positioning -------------------------------------------------------------------------------

enum class Side { Left, Right, Centre };

// Yaw is in degrees and turns the listener to the left. At 90 a listener who faced -Z faces -X,
// which puts a source at (0, 0, -5) on the right. The blend cases at 0.4 and 0.6 show a source
// treated as wholly centred or wholly placed, not partly panned.
struct SpatialCase {
    const char* name;
    float listenerYaw;
    Vector3 source;
    float spatialBlend;
    Side louder;
};

TEST_F(AudioPlayback, SourcesAreHeardFromWhereTheyAreRelativeToTheListener) {
    const std::vector<SpatialCase> cases = {
        {"left of the listener", 0, {-5, 0, 0}, 1, Side::Left},
        {"right of the listener", 0, {5, 0, 0}, 1, Side::Right},
        {"ahead", 0, {0, 0, -5}, 1, Side::Centre},
        {"listener turned round", 180, {-5, 0, 0}, 1, Side::Right},
        {"listener turned left, source ahead of the start", 90, {0, 0, -5}, 1, Side::Right},
        {"2D source on the left", 0, {-5, 0, 0}, 0, Side::Centre},
        {"mostly 2D source on the left", 0, {-5, 0, 0}, 0.4f, Side::Centre},
        {"mostly 3D source on the left", 0, {-5, 0, 0}, 0.6f, Side::Left},
    };
    for (const SpatialCase& c : cases) {
        SCOPED_TRACE(c.name);
        listener->transform().SetEulerAngles({0, c.listenerYaw, 0});
        AudioSource& src = Source(c.name, Tone(2), [&](AudioSource& s) {
            s.spatialBlend = c.spatialBlend;
            s.loop = true;
        });
        src.transform().SetPosition(c.source);
        src.Play();
        world.StepFrame();
        const MixLevels l = Listen(0.1f);
        // Makes sure something is heard before dividing, as the ratio of two near-silent channels
        // would mean nothing.
        ASSERT_GT(l.Rms(), 0.01f);
        const float ratio = l.rms[0] / l.rms[1];
        switch (c.louder) {
            case Side::Left:
                EXPECT_GT(ratio, 1.5f);
                break;
            case Side::Right:
                EXPECT_LT(ratio, 1 / 1.5f);
                break;
            case Side::Centre:
                EXPECT_NEAR(ratio, 1, 0.05f);
                break;
        }
        engine::Destroy(src.gameObject());
    }
}

TEST_F(AudioPlayback, VoicesFollowTheirObjectAndTheListenerEveryFrame) {
    engine::GameObject& cart = world.SpawnObject("Cart");
    engine::GameObject& radio = world.SpawnObject("Radio", &cart.transform());
    // Added without the Source helper, which would have made it 2D and the same in both ears.
    AudioSource& src = world.AddTo<AudioSource>(radio, [](AudioSource& s) {
        s.clip = Tone(3);
        s.loop = true;
        s.playOnAwake = false;
    });
    radio.transform().SetLocalPosition({-4, 0, 0});
    src.Play();
    // A second voice on the same object. If it did not follow the moves, it would pull the left to
    // right ratio away from what is expected.
    src.PlayOneShot(Tone(3));
    auto side = [&] {
        world.StepFrame();  // the move reaches the mix
        const MixLevels l = Listen(0.1f);
        return l.rms[0] / l.rms[1];
    };
    EXPECT_GT(side(), 1.5f) << "starts on the left";
    radio.transform().SetLocalPosition({4, 0, 0});
    EXPECT_LT(side(), 1 / 1.5f) << "the object moved right";
    // The radio's place in the world is now -8 + 4 = -4, left of the listener again, though its
    // local position has not changed.
    cart.transform().SetPosition({-8, 0, 0});
    EXPECT_GT(side(), 1.5f) << "its parent took it left";
    listener->transform().SetPosition({-4, 0, 4});  // the radio is now at (-4, 0, 0)
    EXPECT_NEAR(side(), 1, 0.05f) << "the listener walked round to face it";
}

// Compares two distances of one source rather than absolute levels, so the tone's own loudness
// cancels out.
struct DistanceCase {
    float near, far;
    float minDistance, maxDistance;
    float expectedRatio;  // far level over near level
};

// The expected gain is minDistance / distance, with the distance held between min and max. From 2
// to 8 with a min of 1 it goes from 1/2 to 1/8, a ratio of 0.25. At 10 and 40 with a max of 10
// both give 1/10, so the ratio is 1.
TEST_F(AudioPlayback, LevelFallsWithDistanceBetweenMinAndMax) {
    const std::vector<DistanceCase> cases = {
        {1, 2, 1, 100, 0.5f},                            // minDistance / distance
        {2, 8, 1, 100, 0.25f}, {0.2f, 0.8f, 1, 100, 1},  // inside minDistance: full level
        {10, 40, 1, 10, 1},                              // beyond maxDistance: no further fall
        {2, 4, 2, 100, 0.5f},
    };
    for (const DistanceCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.near << " m vs " << c.far << " m, min "
                                        << c.minDistance << ", max " << c.maxDistance);
        AudioSource& src = Source("Hum", Tone(3), [&](AudioSource& s) {
            s.spatialBlend = 1;
            s.loop = true;
            s.minDistance = c.minDistance;
            s.maxDistance = c.maxDistance;
        });
        auto levelAt = [&](float distance) {
            // Straight ahead along -Z, so that just the distance changes and not the balance
            // between the ears.
            src.transform().SetPosition({0, 0, -distance});
            world.StepFrame();
            return Listen(0.1f).Rms();
        };
        src.Play();
        const float near = levelAt(c.near);
        const float far = levelAt(c.far);
        ASSERT_GT(near, 0.01f);
        EXPECT_NEAR(far / near, c.expectedRatio, 0.05f);
        engine::Destroy(src.gameObject());
    }
}

// --- the same play-state rules on each backend ---------------------------------------------------

class AudioOnEachBackend : public ::testing::TestWithParam<AudioBackend> {
protected:
    void SetUp() override {
        world.StartScene();
        audio = &world.GetFacility<AudioSystem>();
        // Switched before a test plays anything, because a change of backend stops the voices.
        ASSERT_TRUE(audio->UseBackend(GetParam()));
        ASSERT_EQ(audio->backend(), GetParam());
    }
    // These tests check play state and time but not levels, as the silent backend has no mix to
    // measure.
    AudioSource& Source(std::shared_ptr<AudioClip> clip, bool loop) {
        return world.Spawn<AudioSource>("Source", [&](AudioSource& s) {
            s.clip = std::move(clip);
            s.loop = loop;
            s.playOnAwake = false;
        });
    }
    HeadlessWorld world;
    AudioSystem* audio = nullptr;
};

struct EndCase {
    bool loop;
    float after;
    bool playing;
};

TEST_P(AudioOnEachBackend, IsPlayingEndsWithANonLoopingClip) {
    const std::vector<EndCase> cases = {
        {false, 0.2f, true},
        {false, 0.4f, false},
        {true, 0.4f, true},
        {true, 1.3f, true},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.loop ? "looping" : "once") << ", after " << c.after);
        AudioSource& src = Source(Tone(0.3f), c.loop);
        src.Play();
        // The clip lasts 0.3 s, so 1.3 s of looping is four whole passes and 0.1 s of a fifth. The
        // playback time must have wrapped to stay under the clip's length.
        world.StepSeconds(c.after);
        EXPECT_EQ(src.isPlaying(), c.playing);
        EXPECT_EQ(audio->activeVoiceCount(), c.playing ? 1 : 0);
        if (c.loop) {
            EXPECT_LT(src.playbackTime(), 0.3f);
        }
        engine::Destroy(src.gameObject());
        world.StepFrame();
    }
}

TEST_P(AudioOnEachBackend, PlayRestartsAndPauseHoldsThePlaybackTime) {
    AudioSource& src = Source(Tone(1), false);
    src.Play();
    world.StepSeconds(0.5f);
    EXPECT_NEAR(src.playbackTime(), 0.5f, 0.03f);
    src.Play();
    world.StepSeconds(0.1f);
    EXPECT_NEAR(src.playbackTime(), 0.1f, 0.03f);

    src.Pause();
    const float at = src.playbackTime();
    // More than the 0.9 s still to play, so a pause that let the clock run on would end the clip
    // here.
    world.StepSeconds(1.5f);
    EXPECT_FALSE(src.isPlaying());
    EXPECT_TRUE(src.isPaused());
    EXPECT_FLOAT_EQ(src.playbackTime(), at) << "a paused clip does not run out";

    src.UnPause();
    EXPECT_TRUE(src.isPlaying());
    world.StepSeconds(1.0f);
    EXPECT_FALSE(src.isPlaying()) << "played out after resuming";
    // Once a clip has played out its time reads 0, not its length.
    EXPECT_FLOAT_EQ(src.playbackTime(), 0);
}

TEST_P(AudioOnEachBackend, PauseAllHoldsOneShotsUntilResumeAll) {
    AudioSource& src = Source(nullptr, false);
    src.PlayOneShot(Tone(0.3f));
    world.StepSeconds(0.1f);
    audio->PauseAll();
    world.StepSeconds(1.0f);
    EXPECT_EQ(audio->activeVoiceCount(), 1);
    audio->ResumeAll();
    // Brings the one-shot to 0.25 s of its 0.3 s, since the second spent held does not count. The
    // next 0.1 s takes it past the end.
    world.StepSeconds(0.15f);
    EXPECT_EQ(audio->activeVoiceCount(), 1);
    world.StepSeconds(0.1f);
    EXPECT_EQ(audio->activeVoiceCount(), 0);
}

// Runs the tests above once per backend and ends their names in Loopback or Silent, so that a
// failure tells which backend broke the rule.
INSTANTIATE_TEST_SUITE_P(Backends, AudioOnEachBackend,
                         ::testing::Values(AudioBackend::Loopback, AudioBackend::Null),
                         [](const ::testing::TestParamInfo<AudioBackend>& info) {
                             return info.param == AudioBackend::Loopback ? "Loopback" : "Silent";
                         });

TEST(AudioBackends, SilentBackendHasNoMixAndSwitchingStopsEveryVoice) {
    HeadlessWorld world;
    AudioSource& src = world.Spawn<AudioSource>("Src", [](AudioSource& s) {
        s.clip = Tone(2);
        s.loop = true;
    });
    world.StartScene();
    AudioSystem& audio = world.GetFacility<AudioSystem>();
    EXPECT_TRUE(src.isPlaying()) << "playOnAwake";
    ASSERT_TRUE(audio.UseBackend(AudioBackend::Null));
    EXPECT_FALSE(audio.mix());
    // Voices are not carried over to the new backend, not even looping ones. The source itself
    // stays usable, as the Play below shows.
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(audio.activeVoiceCount(), 0);
    src.Play();
    EXPECT_TRUE(src.isPlaying());
}

// --- recording ---------------------------------------------------------------------------------

TEST(AudioRecording, RecordsTheMixAsStereoPcmThatReadsBackAsAWav) {
    HeadlessWorld world;
    AudioSource& src = world.Spawn<AudioSource>("Beep", [](AudioSource& s) {
        s.clip = Tone(0.5f);
        s.spatialBlend = 0;
        s.playOnAwake = false;
    });
    world.StartScene();
    AudioSystem& audio = world.GetFacility<AudioSystem>();
    ASSERT_TRUE(audio.mix());
    // Started before Play, so frame 0 of the recording is also the start of the beep.
    audio.mix()->StartRecording();
    src.Play();
    world.StepFrames(60);  // one second
    PcmData pcm = audio.mix()->Recorded();
    EXPECT_EQ(pcm.channels, 2);
    EXPECT_EQ(pcm.sampleRate, 44100);
    ASSERT_EQ(pcm.frames(), 44100);
    auto peak = [&](int64_t from, int64_t to) {
        int p = 0;
        // The bounds are in frames and the samples interleaved, so doubling them covers both
        // channels.
        for (int64_t i = from * 2; i < to * 2; ++i)
            p = std::max(p, std::abs(static_cast<int>(pcm.samples[static_cast<size_t>(i)])));
        return p;
    };
    // The beep fills frames 0 to 22050. The two checks stop at 20000 and resume at 24000, leaving
    // a margin around its end. After that the samples must be exactly zero, which also rules out
    // noise added in the conversion to 16 bits.
    EXPECT_GT(peak(0, 20000), 1000) << "the beep";
    EXPECT_EQ(peak(24000, 44100), 0) << "silence after it";

    const std::string path =
        (std::filesystem::temp_directory_path() / "abismo_audio_test_record.wav").string();
    std::string error;
    ASSERT_TRUE(engine::WriteWavFile(path, pcm, error)) << error;
    PcmData back;
    ASSERT_TRUE(engine::DecodeWav(ReadBytes(path), back, error)) << error;
    std::filesystem::remove(path);
    EXPECT_EQ(back.channels, 2);
    EXPECT_EQ(back.sampleRate, 44100);
    // Sample for sample: writing the recording to a WAV file and reading it back loses nothing.
    EXPECT_EQ(back.samples, pcm.samples);
}

}  // namespace
