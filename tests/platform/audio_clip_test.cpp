// Audio clips: the game's sounds and every Ogg Vorbis file decoded, broken and edited streams
// refused without a crash, Ogg audio decoded when first wanted and let go again, the asset cache,
// clips made in code, and AudioSource fields from scene files.
#include "platform/audio/audio_clip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <tuple>

#include "audio_fixture.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/mix_capture.h"
#include "platform/audio/ogg_vorbis_decoder.h"
#include "platform/audio/ogg_vorbis_stream.h"
#include "platform/core/log.h"
#include "platform/core/scene_loader.h"
#include "platform/testing/headless_world.h"
#include "support/temp_files.h"

namespace {

using engine::AudioClip;
using engine::AudioListener;
using engine::AudioSource;
using engine::PcmData;
using engine::testing::HeadlessWorld;
using test::BuildWav;
using test::OggPage;
using test::OggPages;
using test::Patch32;
using test::ReadBytes;
using test::ResealPage;
using test::SoundPath;
using test::WavSpec;

TEST(AudioClipLoad, GameSoundsDecodeToMonoAt22050) {
    for (const char* file : {"button_press.wav", "beep_error.wav", "door_open.ogg",
                             "footstep_1.ogg", "lamp_buzz.ogg"}) {
        SCOPED_TRACE(file);
        std::string error;
        std::shared_ptr<AudioClip> clip = AudioClip::LoadFile(SoundPath(file), error);
        ASSERT_TRUE(clip) << error;
        // The name is the file name without folder or extension, so door_open.ogg becomes
        // door_open.
        EXPECT_EQ(clip->name(), std::filesystem::path(file).stem().string());
        EXPECT_EQ(clip->path(), SoundPath(file));
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_EQ(clip->sampleRate(), 22050);
        // With one channel the number of samples equals the number of frames; for stereo it would
        // be twice that.
        EXPECT_EQ(static_cast<int64_t>(clip->samples().size()), clip->frames());
        EXPECT_NEAR(clip->length(), static_cast<float>(clip->frames()) / 22050, 1e-6);
        EXPECT_GT(clip->length(), 0.02f);
        EXPECT_LT(clip->length(), 60.0f);
        int peak = 0;
        // Widened to int first, as the absolute value of -32768 does not fit in 16 bits.
        for (int16_t s : clip->samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 1000) << "decoded to near silence";
    }
}

TEST(AudioClipLoad, EveryOggInTheGameDecodesWhole) {
    int count = 0;
    // An empty name gives the sounds folder itself, so a sound added later is covered without a
    // change here.
    for (const auto& entry : std::filesystem::directory_iterator(SoundPath(""))) {
        if (entry.path().extension() != ".ogg") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++count;
        std::string error;
        std::shared_ptr<AudioClip> clip = AudioClip::LoadFile(entry.path().string(), error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->channels(), 1);
        EXPECT_EQ(clip->sampleRate(), 22050);
        EXPECT_EQ(static_cast<int64_t>(clip->samples().size()), clip->frames());
    }
    // An empty or wrong folder would pass the loop without checking anything; this makes it fail.
    EXPECT_GT(count, 10);
}

TEST(OggDecode, RejectsBrokenStreamsSayingWhy) {
    const std::vector<uint8_t> whole = ReadBytes(SoundPath("door_open.ogg"));
    ASSERT_GT(whole.size(), 200u);
    auto prefix = [&](size_t n) {
        return std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(n));
    };
    // The start of another page's capture pattern after the last page, one letter short.
    std::vector<uint8_t> unterminated = whole;
    unterminated.insert(unterminated.end(), {'O', 'g', 'g'});
    // A Vorbis stream's first page is 58 bytes: 27 of header, one segment size and 30 of
    // identification. Bytes 60 to 399 therefore begin inside the header of the page after it, and
    // the first page stays whole.
    std::vector<uint8_t> scrambled = whole;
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
        engine::PcmFormat format;
        std::string probeError;
        // Both ways in must refuse the same bytes: the probe is what runs at load, and a stream
        // passed there would fail only when played. Its error string is separate, so a message
        // left by the decoder cannot pass for its own.
        EXPECT_FALSE(engine::ProbeOggVorbis(bytes, format, probeError)) << "passes the load check";
        EXPECT_FALSE(probeError.empty());
    }
}

// --- Ogg headers edited in place --------------------------------------------------------------

// The offset of the user comment count in the Vorbis comment header.
size_t CommentCountOffset(const std::vector<uint8_t>& b) {
    // The comment header starts with the packet type 3 and the word vorbis, seven bytes. Then come
    // a 32-bit little-endian vendor length, the vendor text and the comment count. With the tag at
    // 100 and a vendor text of 20 bytes, the length is at 107 and the count at 107 + 4 + 20 = 131.
    static const uint8_t kTag[] = {0x03, 'v', 'o', 'r', 'b', 'i', 's'};
    auto it = std::search(b.begin(), b.end(), std::begin(kTag), std::end(kTag));
    EXPECT_NE(it, b.end());
    const size_t vendor = static_cast<size_t>(it - b.begin()) + 7;
    // The top byte is widened to unsigned before the shift, since 24 places would push its high
    // bit into the sign of an int.
    const uint32_t vendorLength = b[vendor] | b[vendor + 1] << 8 | b[vendor + 2] << 16 |
                                  static_cast<uint32_t>(b[vendor + 3]) << 24;
    return vendor + 4 + vendorLength;
}

// The offset of the first codebook's entry lengths in the Vorbis setup header, a byte after its
// entry count (the book's flag bits come first).
size_t FirstCodebookLengthsOffset(const std::vector<uint8_t>& b) {
    static const uint8_t kTag[] = {0x05, 'v', 'o', 'r', 'b', 'i', 's'};
    auto it = std::search(b.begin(), b.end(), std::begin(kTag), std::end(kTag));
    EXPECT_NE(it, b.end());
    // Seven bytes of packet tag and one for the codebook count lead to the first book.
    const size_t sync = static_cast<size_t>(it - b.begin()) + 8;  // after the codebook count
    EXPECT_EQ(std::string(b.begin() + sync, b.begin() + sync + 3), "BCV");
    // The book has three sync bytes, two for its dimensions and three for its entry count, low
    // byte first, so the count is at offsets 5 to 7 and the flags start at 8.
    const size_t entries = b[sync + 5] | b[sync + 6] << 8 | b[sync + 7] << 16;
    EXPECT_GE(entries, 4u);
    // The ordered and sparse flags are the two lowest bits. Both must be clear for the lengths to
    // follow as plain 5-bit numbers, one for each entry, which the overfull book test relies on.
    EXPECT_EQ(b[sync + 8] & 3, 0) << "an unordered, dense book";
    return sync + 8;
}

TEST(OggDecode, EditedHeadersAndPagesAreRejectedNotTrusted) {
    const std::vector<uint8_t> whole = ReadBytes(SoundPath("door_open.ogg"));
    ASSERT_GT(whole.size(), 200u);
    const size_t count = CommentCountOffset(whole);
    const std::vector<OggPage> pages = OggPages(whole);
    ASSERT_GE(pages.size(), 3u);
    // In an Ogg page header the granule position is the 8-byte little-endian number at offset 6;
    // on the last page it gives the stream's total of sample frames.
    const size_t lastGranule = pages.back().begin + 6;

    // Resealing puts a correct checksum on the page holding `at`, so the changed value itself has
    // to be caught. Without it the stale checksum should be enough to refuse the page.
    auto edit = [&](size_t at, uint32_t value, bool reseal) {
        std::vector<uint8_t> b = whole;
        Patch32(b, at, value);
        if (reseal) ResealPage(b, at);
        return b;
    };
    std::vector<uint8_t> endless = whole;  // the last page claims 2^33 sample frames
    // The low half becomes 0 and the high half 2, and 2 times 2^32 is 2^33.
    Patch32(endless, lastGranule, 0);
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
        // Capacity is checked, not size, because a reserve made on the word of the header shows up
        // there even when nothing was decoded. The limit follows from the bytes really present.
        EXPECT_LE(pcm.samples.capacity(), whole.size() * 4096) << "reserved what the file declares";
        engine::PcmFormat format;
        EXPECT_FALSE(engine::ProbeOggVorbis(bytes, format, error)) << "passes the load check";
    }
}

// The first book's first four codes all one bit long, more than a code tree holds: the headers
// pass, the decoder's tables do not build. Whatever the first call is, every later one fails
// too, where libvorbis itself would decode on with the books it left empty and crash.
TEST(OggDecode, CodebooksThatDoNotBuildFailEveryReadAndSeek) {
    std::vector<uint8_t> overfull = ReadBytes(SoundPath("door_open.ogg"));
    const size_t lengths = FirstCodebookLengthsOffset(overfull);
    // Lengths are stored less one, so a zero means one bit. Two flag bits and four 5-bit lengths
    // take 22 of these 24 bits, which makes four one-bit codes where a binary tree has room for
    // two.
    overfull[lengths] = overfull[lengths + 1] = overfull[lengths + 2] = 0;
    ResealPage(overfull, lengths);

    PcmData pcm;
    std::string error;
    EXPECT_FALSE(engine::DecodeOggVorbis(overfull, pcm, error));
    EXPECT_NE(error.find("codebooks"), std::string::npos) << error;
    using Step = std::function<bool(engine::OggVorbisStream&)>;
    // Room for 512 frames of up to two channels.
    int16_t piece[2 * 512];
    const Step read = [&](engine::OggVorbisStream& s) { return s.Read(piece, 512, error) > 0; };
    const Step seek = [&](engine::OggVorbisStream& s) { return s.Seek(1000, error); };
    // The pairs cover each kind of call coming first, since the first one meets the tables that do
    // not build and the second meets the state it left.
    for (const auto& [name, first, second] :
         {std::tuple{"read, then seek", read, seek}, std::tuple{"seek, then read", seek, read},
          std::tuple{"read twice", read, read}}) {
        SCOPED_TRACE(name);
        engine::OggVorbisStream stream;
        // Opening succeeds because the headers are well formed; the fault appears only when the
        // decoder's tables are made.
        ASSERT_TRUE(stream.Open(overfull, error)) << error;
        EXPECT_FALSE(first(stream));
        // Cleared so that the reason checked below was given by the second call and not left over
        // from the first.
        error.clear();
        EXPECT_FALSE(second(stream));
        EXPECT_NE(error.find("codebooks"), std::string::npos) << error;
    }
}

// Single-byte changes to a shipped Ogg, each made to pass the page checksum: every byte of the
// header pages, every 16th of the audio. Each either decodes or fails with a reason; none crashes.
TEST(OggDecode, NoByteEditCrashesTheDecoder) {
    const std::vector<uint8_t> whole = ReadBytes(SoundPath("pickup.ogg"));
    const std::vector<OggPage> pages = OggPages(whole);
    ASSERT_GE(pages.size(), 3u);
    // The three Vorbis headers are taken to fill the first two pages, so audio starts where the
    // second one ends.
    const size_t headers = pages[1].end;  // identification, comments and setup
    static const uint8_t kMasks[] = {0x01, 0x80, 0xff, 0x10, 0x7f};
    int rejected = 0, decoded = 0;
    // One byte at a time through the headers, where each byte has a meaning of its own, then every
    // 16th to keep the run short.
    for (size_t at = 0; at < whole.size(); at += at < headers ? 1 : 16) {
        std::vector<uint8_t> b = whole;
        // The mask follows from the position, so a failure at a byte can be repeated exactly. No
        // mask is zero, so each edit changes something.
        b[at] ^= kMasks[at % std::size(kMasks)];
        // Bytes 22 to 25 of a page are its checksum. Resealing after an edit there would write the
        // right value back and undo it, so these edits are left to fail the checksum test.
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
    // Both outcomes have to occur: if all were refused the edits would not be getting past the
    // checks, and if all decoded the checks would be doing nothing.
    EXPECT_GT(rejected, 0);
    EXPECT_GT(decoded, 0);
}

// --- decoded when played ------------------------------------------------------------------------

// door_open.ogg with its last page declaring `more` sample frames than its audio holds: every
// check short of decoding passes, the decode itself fails.
std::vector<uint8_t> OggLongerThanItsAudio(int64_t more) {
    std::vector<uint8_t> b = ReadBytes(SoundPath("door_open.ogg"));
    const size_t granule = OggPages(b).back().begin + 6;
    uint64_t frames = 0;
    // The number is stored low byte first, so reading from the eighth byte down to the first
    // builds it from the top.
    for (int i = 7; i >= 0; --i) frames = frames << 8 | b[granule + static_cast<size_t>(i)];
    frames += static_cast<uint64_t>(more);
    // Written back as two 32-bit halves, low one first, then resealed so that the checksum does
    // not give the change away.
    Patch32(b, granule, static_cast<uint32_t>(frames));
    Patch32(b, granule + 4, static_cast<uint32_t>(frames >> 32));
    ResealPage(b, granule);
    return b;
}

std::string WriteBytes(test::TempFiles& dir, const std::string& name,
                       const std::vector<uint8_t>& bytes) {
    // Built from a range and not from a C string, so zero bytes inside the audio do not end it
    // early.
    return dir.Write(name, std::string(bytes.begin(), bytes.end()));
}

TEST(AudioClipLazy, OggAudioIsDecodedWhenWantedAndLetGoOnceTheDeviceHasIt) {
    struct Case {
        const char* name;
        // A function rather than a clip, so that each one is made when its turn comes and nothing
        // has touched it before the first check.
        std::function<std::shared_ptr<AudioClip>()> make;
        bool decodesWhenWanted;  // else its samples stay in memory throughout
    };
    auto load = [](const char* file) {
        // The inner lambda outlives this call, so it copies the pointer; the names passed in are
        // string literals and last as long as the program.
        return [file] {
            std::string error;
            auto clip = AudioClip::LoadFile(SoundPath(file), error);
            EXPECT_TRUE(clip) << error;
            return clip;
        };
    };
    const std::vector<Case> cases = {
        {"ogg file", load("door_open.ogg"), true},
        {"wav file", load("button_press.wav"), false},
        {"made in code", [] { return test::Tone(0.2f); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<AudioClip> clip = c.make();
        ASSERT_TRUE(clip);
        // Comes before anything asks for samples, as the call to samples() below is what makes an
        // Ogg clip decode.
        EXPECT_EQ(clip->resident(), !c.decodesWhenWanted) << "after loading";
        EXPECT_GT(clip->frames(), 0) << "known before decoding";
        // A copy, because ReleaseSamples may free what samples() points into and the second decode
        // is compared with this one.
        const std::vector<int16_t> first(clip->samples().begin(), clip->samples().end());
        EXPECT_EQ(static_cast<int64_t>(first.size()), clip->frames() * clip->channels());
        EXPECT_TRUE(clip->resident());
        // Only a clip that can be decoded again gives up its memory. One made in code has no file
        // to go back to, so it stays resident and the call changes nothing.
        clip->ReleaseSamples();
        EXPECT_EQ(clip->resident(), !c.decodesWhenWanted) << "after letting go";
        EXPECT_TRUE(
            std::equal(first.begin(), first.end(), clip->samples().begin(), clip->samples().end()))
            << "decodes the same again";

        // Played where the mix is heard: the device uploads the samples and the clip lets go.
        test::Listening heard(clip, false);
        engine::MixCapture* mix = heard.audio->ListenToMix();
        ASSERT_TRUE(mix);
        // The comparison above decoded the clip again. Letting go here means Play has to fetch the
        // samples itself, so the check after it covers the whole way from file to device.
        clip->ReleaseSamples();
        heard.source->Play();
        EXPECT_EQ(clip->resident(), !c.decodesWhenWanted) << "once the device holds it";
        mix->Mark();
        heard.world.StepSeconds(0.15f);
        EXPECT_GT(mix->SinceMark().Peak(), test::kSounding) << "and it is heard";
    }
}

// Not played where anyone hears: a clip keeps time on its length alone and is never decoded.
TEST(AudioClipLazy, AClipNoOneHearsIsNeverDecoded) {
    std::string error;
    std::shared_ptr<AudioClip> clip = AudioClip::LoadFile(SoundPath("door_open.ogg"), error);
    ASSERT_TRUE(clip) << error;
    HeadlessWorld world;
    AudioSource& src = world.Spawn<AudioSource>("Door", [&](AudioSource& s) {
        s.clip = clip;
        s.playOnAwake = false;
    });
    // Nobody calls ListenToMix in this test, which is what leaves the clip undecoded.
    world.StartScene();
    src.Play();
    world.StepSeconds(clip->length() / 2);
    EXPECT_TRUE(src.isPlaying());
    // Half the length and then the other half plus 0.1 s puts the clock just past the end.
    world.StepSeconds(clip->length() / 2 + 0.1f);
    EXPECT_FALSE(src.isPlaying()) << "ended with its length";
    EXPECT_FALSE(clip->resident());
}

TEST(AudioClipLazy, AudioThatDoesNotDecodeIsSilenceSaidOnceNotACrash) {
    test::TempFiles dir;
    const std::string path = WriteBytes(dir, "too_long.ogg", OggLongerThanItsAudio(10000));
    std::string error;
    std::shared_ptr<AudioClip> clip = AudioClip::LoadFile(path, error);
    // The declared length can be found wrong only by decoding to the end, which the load does not
    // do.
    ASSERT_TRUE(clip) << "the load check passes: " << error;

    engine::LogCapture log;
    test::Listening heard(clip, false);
    engine::MixCapture* mix = heard.audio->ListenToMix();
    ASSERT_TRUE(mix);
    // Played three times so that the log count below can tell once from once per Play.
    for (int i = 0; i < 3; ++i) {
        heard.source->Play();
        mix->Mark();
        heard.world.StepSeconds(0.1f);
        EXPECT_LT(mix->SinceMark().Peak(), test::kSilent);
        // The declared length includes 10000 extra frames, about 0.45 s at 22050, so by its clock
        // the clip would still be running after 0.1 s. It has stopped because there is nothing to
        // play.
        EXPECT_FALSE(heard.source->isPlaying());
    }
    EXPECT_TRUE(clip->samples().empty());
    EXPECT_EQ(log.Count("too_long.ogg"), 1) << "said once, naming the file";
}

// A broken file fails the scene load naming file, object and field; one whose audio would only
// fail to decode loads (and plays as silence).
TEST(AudioClipLazy, SceneLoadChecksEveryClipWithoutDecodingIt) {
    test::TempFiles dir;
    std::filesystem::create_directories(dir.dir() / "sounds");
    const std::vector<uint8_t> whole = ReadBytes(SoundPath("door_open.ogg"));
    // Without its last 40 bytes the final page is incomplete, which the load can see from the page
    // structure alone.
    WriteBytes(dir, "sounds/cut.ogg", std::vector<uint8_t>(whole.begin(), whole.end() - 40));
    WriteBytes(dir, "sounds/too_long.ogg", OggLongerThanItsAudio(10000));
    WriteBytes(dir, "sounds/whole.ogg", whole);
    struct Case {
        const char* file;
        bool loads;
    };
    for (const Case& c :
         {Case{"cut.ogg", false}, Case{"too_long.ogg", true}, Case{"whole.ogg", true}}) {
        SCOPED_TRACE(c.file);
        engine::WorldConfig config;
        // Clip paths in a scene are relative to the assets folder, so pointing that at the
        // temporary one makes sounds/cut.ogg and the others resolve there.
        config.assetsDir = dir.dir().string();
        HeadlessWorld world(config);
        engine::json scene =
            engine::json::parse(std::string(R"({ "objects": [ { "name": "Src", "components": [
                { "type": "AudioSource", "clip": "sounds/)") +
                                c.file + R"(" } ] } ] })");
        // Either outcome reaches a check: a load that should have failed is caught after
        // BuildJson, and one that should have worked is caught in the handler, with its message
        // shown.
        try {
            engine::SceneBuilder::BuildJson(world, scene, "sounds.json");
            EXPECT_TRUE(c.loads) << "the scene loaded";
        } catch (const engine::SceneError& e) {
            EXPECT_FALSE(c.loads) << e.message;
            // File, object and field together let someone find the bad entry in a large scene.
            for (const char* part : {c.file, "Src", "clip"})
                EXPECT_NE(e.message.find(part), std::string::npos) << e.message;
        }
    }
}

TEST(AudioClipLoad, AssetsAreDecodedOnceAndFailuresNameTheFile) {
    std::string error;
    auto a = engine::AssetTraits<AudioClip>::Load(SoundPath("pickup.ogg"), error);
    auto b = engine::AssetTraits<AudioClip>::Load(SoundPath("pickup.ogg"), error);
    ASSERT_TRUE(a) << error;
    // Compares the pointers, so the second load must return the same clip and not an equal copy.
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
    // Four samples in two channels are two whole frames.
    EXPECT_NO_THROW(make(2, 44100, 4));
    // Three samples are one whole frame of three channels, so the channel count alone is at fault
    // here.
    EXPECT_THROW(make(3, 44100, 3), std::invalid_argument);
    EXPECT_THROW(make(1, 0, 3), std::invalid_argument);
    // Three samples in two channels leave half a frame over.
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
    // Stops the test before objects[1] is used. The objects come back in the order of the scene
    // file, so the lamp is first and the camera second.
    ASSERT_EQ(objects.size(), 2u);
    auto* source = objects[0]->GetComponent<AudioSource>();
    ASSERT_TRUE(source);
    ASSERT_TRUE(source->clip);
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
    // One case for each way a value can be bad: a file that does not exist, a number where a path
    // belongs, and values just above and just below the range from 0 to 1.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"("clip": "sounds/no_such_sound.ogg")", "clip"},
        {R"("clip": 3)", "clip"},
        {R"("volume": 1.5)", "volume"},
        {R"("spatialBlend": -0.1)", "spatialBlend"},
    };
    for (const auto& [field, name] : cases) {
        SCOPED_TRACE(field);
        HeadlessWorld world;
        // The field text goes into the JSON as it stands, so each entry above has to be a complete
        // key and value.
        engine::json scene = engine::json::parse(
            R"({ "objects": [ { "name": "Src", "components": [ { "type": "AudioSource", )" + field +
            " } ] } ] }");
        try {
            engine::SceneBuilder::BuildJson(world, scene, "bad.json");
            // Reached only when nothing was thrown; without it a bad value that loads would pass
            // unnoticed.
            ADD_FAILURE() << "the scene loaded";
        } catch (const engine::SceneError& e) {
            EXPECT_NE(e.message.find(name), std::string::npos) << e.message;
            EXPECT_NE(e.message.find("Src"), std::string::npos) << e.message;
        }
    }
}

}  // namespace
