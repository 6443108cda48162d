// WAV files: every PCM layout the decoder accepts, malformed files refused saying why, and
// encoding read back.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "audio_fixture.h"
#include "platform/audio/wav_format.h"

namespace {

using engine::PcmData;
using test::BuildWav;
using test::FmtBody;
using test::Patch32;
using test::PutChunk;
using test::ReadBytes;
using test::SoundPath;
using test::WavSpec;
using test::Wrap;

// --- decoding ----------------------------------------------------------------------------------

struct ValidWavCase {
    // Shown by SCOPED_TRACE, so a failure inside the shared loop tells which case it came from.
    const char* name;
    WavSpec spec;
    int channels;
    std::vector<int16_t> samples;
};

TEST(WavDecode, ReadsEveryPcmLayoutItAccepts) {
    WavSpec eightBit;
    eightBit.bits = 8;
    // Unsigned 8-bit samples sit around 128 and are widened by (b - 128) * 256: 0 gives -32768,
    // 128 gives 0 and 255 gives 127 * 256 = 32512, not 32767.
    eightBit.data = {0, 128, 255};
    WavSpec stereo;
    stereo.channels = 2;
    // Little-endian pairs, left then right: 01 00 is 1, ff ff is -1, 00 40 is 0x4000 = 16384 and
    // 00 c0 is 0xc000 = -16384. That makes two frames but four entries in samples, which stay
    // interleaved.
    stereo.data = {0x01, 0x00, 0xff, 0xff, 0x00, 0x40, 0x00, 0xc0};
    WavSpec extensible;
    extensible.extensible = true;
    WavSpec oddChunkFirst;
    // RIFF pads a chunk of odd length to an even offset, so after the three LIST bytes the decoder
    // has to step over one more, or it reads the next header a byte early. The empty junk chunk
    // covers a size of zero.
    oddChunkFirst.extraChunks = {{"LIST", {1, 2, 3}}, {"junk", {}}};
    WavSpec dataFirst;
    // The samples cannot be interpreted until fmt is known, so the decoder has to remember where
    // data lies instead of converting it on sight.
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
        // ASSERT ends the whole test here, since the fields of a failed decode say nothing; the
        // message from the decoder goes into the failure.
        ASSERT_TRUE(engine::DecodeWav(BuildWav(c.spec), pcm, error)) << error;
        EXPECT_EQ(pcm.channels, c.channels);
        EXPECT_EQ(pcm.sampleRate, 22050);
        EXPECT_EQ(pcm.samples, c.samples);
    }
}

TEST(WavDecode, TrailingBytesAfterTheRiffChunkAreIgnored) {
    std::vector<uint8_t> bytes = BuildWav(WavSpec{});
    // The RIFF size is left as it was, so these ten bytes lie outside the chunk it describes.
    // Compare the stray bytes case below, where the size is rewritten to take them in and the file
    // is refused.
    bytes.insert(bytes.end(), {'I', 'D', '3', 0, 0, 0, 0, 0, 0, 0});
    PcmData pcm;
    std::string error;
    ASSERT_TRUE(engine::DecodeWav(bytes, pcm, error)) << error;
    EXPECT_EQ(pcm.samples.size(), 3u);
}

struct BadWavCase {
    const char* name;
    // A builder rather than the bytes, so a case is made when its turn comes, inside its own
    // SCOPED_TRACE.
    std::function<std::vector<uint8_t>()> bytes;
    const char* error;  // a part of the message
};

TEST(WavDecode, RejectsMalformedFilesSayingWhy) {
    // Builds a file from a fresh default WavSpec with one edit, so whatever the edit leaves alone
    // is valid and the refusal has a single cause. The edit is captured by copy because the
    // returned lambda outlives this call.
    auto with = [](auto edit) {
        return [edit] {
            WavSpec s;
            edit(s);
            return BuildWav(s);
        };
    };
    // For files that need their chunk list written by hand, with a chunk left out, doubled or cut
    // short; Wrap makes the list into a whole file.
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
             // RIFF becomes RIFX, so comparing just the first three letters would let the file
             // through.
             b[3] = 'X';
             return b;
         },
         "not a RIFF"},
        {"RIFF but not WAVE",
         [] {
             auto b = BuildWav(WavSpec{});
             // The form type follows the RIFF tag and its size, hence offset 8.
             std::memcpy(b.data() + 8, "AVI ", 4);
             return b;
         },
         "not WAVE"},
        {"RIFF size beyond the file",
         [] {
             auto b = BuildWav(WavSpec{});
             // The size field at offset 4 counts what follows the first 8 bytes, so the right
             // value is size - 8; writing the full size claims 8 bytes more than the file holds.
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
             // A PCM fmt body is 16 bytes with bits per sample in the last two, so 14 cuts off
             // just that field.
             fmt.resize(14);
             PutChunk(c, "fmt ", fmt);
             PutChunk(c, "data", {0, 0});
         }),
         "fmt chunk too short"},
        {"ADPCM", with([](WavSpec& s) { s.format = 2; }), "only PCM"},
        {"32-bit float", with([](WavSpec& s) {
             s.format = 3;
             s.bits = 32;
             // Four bytes make one whole 32-bit mono frame, so the length of the data gives no
             // other reason to refuse the file.
             s.data = {0, 0, 0, 0};
         }),
         "only PCM"},
        {"extensible float", with([](WavSpec& s) {
             s.extensible = true;
             // An extensible header keeps the real format code in its sub-format, so the decoder
             // has to look there as well as at the outer code.
             s.extensibleCode = 3;
         }),
         "not PCM"},
        {"extensible header cut short", chunks([](auto& c) {
             WavSpec s;
             s.extensible = true;
             auto fmt = FmtBody(s);
             // 18 bytes keep the basic 16 and the extension's length field, but lose the
             // sub-format that would tell PCM from the rest.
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
             // A 16-bit stereo frame takes 4 bytes, so these 6 are one frame and a half.
             s.data = {1, 0, 2, 0, 3, 0};
         }),
         "inside a sample frame"},
        {"no sample frames", with([](WavSpec& s) { s.data.clear(); }), "no sample frames"},
        {"data chunk longer than the file",
         [] {
             auto b = BuildWav(WavSpec{});
             // The default data is three 16-bit samples, 6 bytes at the end of the file, with the
             // 4-byte size just before them. The value is close to 2^32: added to an offset of 44
             // in 32 bits it would wrap to 28 and seem to fit.
             Patch32(b, b.size() - 6 - 4, 0xFFFFFFF0u);  // the data chunk's size field
             return b;
         },
         "chunk 'data'"},
        {"unknown chunk of size 4 GiB",
         [] {
             WavSpec s;
             s.extraChunks = {{"big!", {}}};
             auto b = BuildWav(s);
             // Offset 16 is the 12-byte RIFF header plus the chunk's 4-byte id. The size is odd,
             // so rounding it up for the pad byte in 32 bits would wrap to 0 and hide the overrun.
             Patch32(b, 16, 0xFFFFFFFFu);  // the first chunk's size field
             return b;
         },
         "chunk 'big!'"},
        {"stray bytes where a chunk header should be",
         [] {
             auto b = BuildWav(WavSpec{});
             b.insert(b.end(), {'j', 'u', 'n', 'k'});
             // Brings the four bytes inside the RIFF chunk; otherwise they would be ignored as
             // trailing. A chunk header needs 8 bytes, so 4 cannot be one.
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
    // A replacement for this file has to end with its data chunk: with another chunk after it, the
    // cut at their boundary would be a valid file once the size is rewritten.
    const std::vector<uint8_t> whole = ReadBytes(SoundPath("button_press.wav"));
    ASSERT_GT(whole.size(), 44u);
    for (size_t length = 0; length < whole.size(); ++length) {
        std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<long>(length));
        PcmData pcm;
        std::string error;
        ASSERT_FALSE(engine::DecodeWav(cut, pcm, error)) << "cut at " << length;
        // The same cut with the RIFF size rewritten to fit, as a careless writer would leave it:
        // the chunks themselves must give the cut away.
        if (length >= 12) {
            // From 12 bytes on the RIFF header is whole; below 8 there would be no complete size
            // field to patch and length - 8 would wrap.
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
    // Three stereo frames with both ends of the 16-bit range, so scaling, clamping or swapped
    // channels on the way out or back would show.
    pcm.samples = {0, -1, 32767, -32768, 1234, -4321};
    PcmData back;
    std::string error;
    ASSERT_TRUE(engine::DecodeWav(engine::EncodeWav(pcm), back, error)) << error;
    EXPECT_EQ(back.channels, 2);
    EXPECT_EQ(back.sampleRate, 44100);
    EXPECT_EQ(back.samples, pcm.samples);
}

}  // namespace
