// Streamed clips: music and long beds heard through a short queue of buffers must sound sample
// for sample like the same audio decoded whole, across the loop seam, through pauses and
// restarts; a stream that runs dry restarts, one stopped lets go of its buffers, and one whose
// audio breaks mid-way says so once and falls silent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "audio_fixture.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/mix_capture.h"
#include "platform/audio/ogg_vorbis_decoder.h"
#include "platform/audio/openal_loopback_device.h"
#include "platform/core/log.h"
#include "platform/testing/headless_world.h"
#include "support/temp_files.h"

namespace {

using engine::AudioChannel;
using engine::AudioClip;
using engine::AudioSource;
using engine::AudioSystem;
using engine::MixCapture;
using engine::testing::HeadlessWorld;
using test::Listening;
using test::ReadBytes;
using test::SoundPath;

// A game sound loaded as a music clip, so it streams.
std::shared_ptr<AudioClip> StreamedClip(const std::string& file) {
    std::string error;
    std::shared_ptr<AudioClip> clip = AudioClip::LoadFile(SoundPath(file), error);
    EXPECT_TRUE(clip) << error;
    if (!clip) return nullptr;
    if (clip->channel() != AudioChannel::Music) clip->SetCaption("", AudioChannel::Music);
    EXPECT_TRUE(clip->streamed());
    return clip;
}

// The same file decoded whole, as a clip held in memory.
std::shared_ptr<AudioClip> WholeClip(const std::string& file) {
    std::string error;
    std::shared_ptr<AudioClip> clip = AudioClip::Decode("whole", ReadBytes(SoundPath(file)), error);
    EXPECT_TRUE(clip) << error;
    if (clip) {
        EXPECT_FALSE(clip->streamed());
    }
    return clip;
}

// The streamed clip and the whole decode side by side, each in a world of its own, stepped and
// acted on alike; every frame's mix is compared.
class StreamAgainstWholeDecode : public ::testing::Test {
protected:
    void Open(const std::string& file) {
        streamedClip = StreamedClip(file);
        ASSERT_TRUE(streamedClip);
        std::shared_ptr<AudioClip> whole = WholeClip(file);
        ASSERT_TRUE(whole);
        ASSERT_EQ(whole->frames(), streamedClip->frames());
        streamed = std::make_unique<Listening>(streamedClip, true);
        reference = std::make_unique<Listening>(whole, true);
    }
    void Listen() {
        ASSERT_TRUE(streamed->audio->ListenToMix());
        ASSERT_TRUE(reference->audio->ListenToMix());
    }
    template <typename Act>
    void Both(Act act) {
        act(*streamed);
        act(*reference);
    }
    // Steps both for `seconds`; the largest difference between the mixes, and the reference's
    // peak over that time.
    struct Heard {
        float difference = 0;
        float peak = 0;
    };
    Heard Step(float seconds) {
        Heard heard;
        const int frames = static_cast<int>(std::lround(seconds / HeadlessWorld::kFrame));
        for (int i = 0; i < frames; ++i) {
            streamed->world.StepFrame();
            reference->world.StepFrame();
            std::span<const float> a = streamed->audio->mix()->lastBlock();
            std::span<const float> b = reference->audio->mix()->lastBlock();
            EXPECT_EQ(a.size(), b.size());
            for (size_t k = 0; k < std::min(a.size(), b.size()); ++k) {
                heard.difference = std::max(heard.difference, std::abs(a[k] - b[k]));
                heard.peak = std::max(heard.peak, std::abs(b[k]));
            }
        }
        return heard;
    }

    std::shared_ptr<AudioClip> streamedClip;
    std::unique_ptr<Listening> streamed;
    std::unique_ptr<Listening> reference;
};

// Mixing the same 16-bit samples gives the same floats; anything off by a sample frame or a
// gap at the seam is orders of magnitude above this.
constexpr float kSame = 1e-5f;

TEST_F(StreamAgainstWholeDecode, LoopsOverTheSeamSampleForSample) {
    // The game's menu drone as the sound sheet has it, and sounds shorter than the queue, whose
    // seam falls inside one buffer and wraps more than once.
    for (const char* file : {"menu_ambient.ogg", "door_open.ogg", "pickup.ogg"}) {
        SCOPED_TRACE(file);
        Open(file);
        Listen();
        Both([](Listening& l) { l.source->Play(); });
        const float length = streamedClip->length();
        const float firstSeam = std::max(length - 0.5f, 0.0f);
        Heard before = Step(firstSeam);
        EXPECT_LT(before.difference, kSame);
        Heard seam = Step(std::min(length, 1.0f) * 2.5f);  // over the seam, twice for short ones
        EXPECT_GT(seam.peak, test::kSounding) << "the reference is heard over the seam";
        EXPECT_LT(seam.difference, kSame);
        EXPECT_TRUE(streamed->source->isPlaying());
        EXPECT_NEAR(streamed->source->playbackTime(), reference->source->playbackTime(), 1e-3);
        EXPECT_FALSE(streamedClip->resident()) << "never decoded whole";
    }
}

TEST_F(StreamAgainstWholeDecode, PausesAndResumesWhereItWas) {
    Open("door_open.ogg");
    Listen();
    Both([](Listening& l) { l.source->Play(); });
    EXPECT_LT(Step(0.4f).difference, kSame);

    // Held longer than the queue lasts: the stream neither drains nor restarts meanwhile.
    Both([](Listening& l) { l.audio->PauseAll(); });
    EXPECT_LT(Step(HeadlessWorld::kFrame).difference, kSame) << "fading out alike";
    Heard held = Step(1.5f);
    EXPECT_LT(held.peak, test::kSilent);
    EXPECT_LT(held.difference, kSame);
    Both([](Listening& l) { l.audio->ResumeAll(); });
    Heard resumed = Step(0.5f);
    EXPECT_GT(resumed.peak, test::kSounding);
    EXPECT_LT(resumed.difference, kSame);

    // Paused by the source itself, then let go.
    Both([](Listening& l) { l.source->Pause(); });
    Step(HeadlessWorld::kFrame);  // the fade-out
    EXPECT_LT(Step(1.0f).peak, test::kSilent);
    Both([](Listening& l) { l.source->UnPause(); });
    EXPECT_LT(Step(1.0f).difference, kSame);
}

TEST_F(StreamAgainstWholeDecode, PlayRestartsFromTheTop) {
    Open("door_open.ogg");
    Listen();
    Both([](Listening& l) { l.source->Play(); });
    Step(0.7f);
    Both([](Listening& l) { l.source->Play(); });
    EXPECT_LT(streamed->source->playbackTime(), 0.05f);
    Heard again = Step(0.6f);
    EXPECT_GT(again.peak, test::kSounding);
    EXPECT_LT(again.difference, kSame);
    Both([](Listening& l) { l.source->Stop(); });
    Step(HeadlessWorld::kFrame);  // the fade-out
    EXPECT_LT(Step(0.2f).peak, test::kSilent);
    Both([](Listening& l) { l.source->Play(); });
    EXPECT_LT(Step(0.6f).difference, kSame);
}

// Heard from the middle: the mixer takes the stream over at the point the clock reached.
TEST_F(StreamAgainstWholeDecode, ListeningMidClipPicksUpWhereTheClockIs) {
    Open("door_open.ogg");
    Both([](Listening& l) { l.source->Play(); });
    Both([](Listening& l) { l.world.StepSeconds(0.3f); });
    Listen();
    EXPECT_NEAR(streamed->source->playbackTime(), reference->source->playbackTime(), 1e-3);
    Heard heard = Step(1.2f);
    EXPECT_GT(heard.peak, test::kSounding);
    EXPECT_LT(heard.difference, kSame);
}

// --- the stream's buffers, on the loopback device itself -------------------------------------

class StreamOnDevice : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        device = engine::OpenAlLoopbackDevice::Open(44100, 2, error);
        ASSERT_TRUE(device) << error;
        mix = device->Listen();
        ASSERT_TRUE(mix);
        clip = StreamedClip("door_open.ogg");
        ASSERT_TRUE(clip);
        params.loop = true;
    }
    void Advance(float seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i)
            device->Advance(1.0f / 60);
    }
    std::unique_ptr<engine::OpenAlLoopbackDevice> device;
    MixCapture* mix = nullptr;
    std::shared_ptr<AudioClip> clip;
    engine::VoiceParams params;
};

TEST_F(StreamOnDevice, StopLetsGoOfTheBuffersAndTheClip) {
    const long held = clip.use_count();
    for (int round = 0; round < 3; ++round) {
        device->Start(0, clip, params, false);
        device->Start(1, clip, params, false);
        Advance(0.3f);
        EXPECT_EQ(device->streamBuffers(), 2 * engine::OpenAlDevice::kStreamBuffers);
        device->Stop(0);
        EXPECT_EQ(device->streamBuffers(), engine::OpenAlDevice::kStreamBuffers);
        // A clip held in memory taking the voice over frees the stream too.
        device->Start(1, test::Tone(0.2f), params, false);
        EXPECT_EQ(device->streamBuffers(), 0);
        device->Stop(1);
        // Voice 0's stream fades out on its own source, then goes with the clip.
        EXPECT_EQ(device->fadingTails(), 2);
        Advance(1.0f / 60);
        EXPECT_EQ(device->fadingTails(), 0);
        EXPECT_EQ(clip.use_count(), held);
        mix->Mark();
        Advance(0.1f);
        EXPECT_LT(mix->SinceMark().Peak(), test::kSilent);
        EXPECT_TRUE(device->IsFinished(0));
    }
}

TEST_F(StreamOnDevice, AQueueThatRunsDryRestartsInsteadOfFallingSilent) {
    // Two buffers of 128 sample frames: a twelfth of a mixer slice, so every slice runs dry.
    device->SetStreamBuffering(2, 128);
    device->Start(0, clip, params, false);
    mix->Mark();
    Advance(1.0f);
    EXPECT_FALSE(device->IsFinished(0));
    EXPECT_GT(mix->SinceMark().Peak(), test::kSounding);
    const float at = device->PlaybackTime(0);
    EXPECT_GT(at, 0.1f) << "it went on after running dry";
    Advance(0.5f);
    EXPECT_NE(device->PlaybackTime(0), at);
    mix->Mark();
    Advance(0.2f);
    EXPECT_GT(mix->SinceMark().Rms(), 0.0f) << "still heard";
}

// A stream that does not loop ends with its clip.
TEST_F(StreamOnDevice, AStreamThatDoesNotLoopEndsWithItsClip) {
    params.loop = false;
    device->Start(0, clip, params, false);
    Advance(clip->length() - 0.2f);
    EXPECT_FALSE(device->IsFinished(0));
    Advance(0.4f);
    EXPECT_TRUE(device->IsFinished(0));
    mix->Mark();
    Advance(0.1f);
    EXPECT_LT(mix->SinceMark().Peak(), test::kSilent);
}

// --- audio that breaks mid-way -----------------------------------------------------------------

// Rewrites a 32-bit field of a page and gives the page a good checksum again, so the edit gets
// past the load check and reaches the decoder.
void EditPage(std::vector<uint8_t>& b, const test::OggPage& page, size_t field, uint32_t value) {
    test::Patch32(b, page.begin + field, value);
    test::ResealPage(b, page.begin + field);
}

// music_ambient.ogg with a page missing from the sequence two thirds of the way in: the load
// check passes, vorbisfile meets a hole there.
std::vector<uint8_t> MusicWithAHole() {
    std::vector<uint8_t> b = ReadBytes(SoundPath("music_ambient.ogg"));
    const std::vector<test::OggPage> pages = test::OggPages(b);
    EXPECT_GT(pages.size(), 20u);
    EditPage(b, pages[pages.size() * 2 / 3], 18, static_cast<uint32_t>(pages.size() * 2 / 3 + 5));
    return b;
}

std::shared_ptr<AudioClip> BrokenMusic(test::TempFiles& dir, const std::vector<uint8_t>& bytes) {
    const std::string path = dir.Write("broken_music.ogg", std::string(bytes.begin(), bytes.end()));
    std::string error;
    std::shared_ptr<AudioClip> clip = AudioClip::LoadFile(path, error);
    EXPECT_TRUE(clip) << "the load check passes: " << error;
    if (!clip) return nullptr;
    clip->SetCaption("", AudioChannel::Music);
    EXPECT_TRUE(clip->streamed());
    return clip;
}

TEST(StreamFailure, AudioThatBreaksMidWayWarnsOnceAndFallsSilent) {
    const std::vector<uint8_t> whole = ReadBytes(SoundPath("music_ambient.ogg"));
    const std::vector<test::OggPage> pages = test::OggPages(whole);
    ASSERT_GT(pages.size(), 20u);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // The last page declares more than the audio holds (though no more than its packets could):
    // it runs out before its end.
    std::vector<uint8_t> shortOfItsLength = whole;
    uint64_t granule = 0;
    for (int i = 7; i >= 0; --i)
        granule = granule << 8 | whole[pages.back().begin + 6 + static_cast<size_t>(i)];
    EditPage(shortOfItsLength, pages.back(), 6, static_cast<uint32_t>(granule + 2000));

    for (const Case& c :
         {Case{"a hole", MusicWithAHole()}, Case{"shorter than declared", shortOfItsLength}}) {
        SCOPED_TRACE(c.name);
        test::TempFiles dir;
        std::shared_ptr<AudioClip> clip = BrokenMusic(dir, c.bytes);
        ASSERT_TRUE(clip);

        engine::LogCapture log;
        Listening l(clip, true);
        MixCapture* mix = l.audio->ListenToMix();
        ASSERT_TRUE(mix);
        l.source->Play();
        mix->Mark();
        l.world.StepSeconds(1.0f);
        EXPECT_GT(mix->SinceMark().Peak(), test::kSounding) << "heard up to the break";
        l.world.StepSeconds(clip->length());
        mix->Mark();
        l.world.StepSeconds(0.5f);
        EXPECT_LT(mix->SinceMark().Peak(), test::kSilent) << "silent after the break";
        EXPECT_FALSE(l.source->isPlaying());
        l.source->Play();
        l.world.StepSeconds(0.5f);
        EXPECT_LT(mix->LastBlockLevels().Peak(), test::kSilent) << "and when played again";
        EXPECT_EQ(log.Count("broken_music.ogg"), 1) << "said once, naming the file";
    }
}

// On the silent backend, and on the loopback before anything listens, a stream keeps time by
// the clock and is never decoded: the hole is never met, nothing is said, and it loops on.
TEST(StreamFailure, AStreamNoOneHearsIsNeverDecoded) {
    for (engine::AudioBackend backend :
         {engine::AudioBackend::Null, engine::AudioBackend::Loopback}) {
        SCOPED_TRACE(engine::AudioBackendName(backend));
        test::TempFiles dir;
        std::shared_ptr<AudioClip> clip = BrokenMusic(dir, MusicWithAHole());
        ASSERT_TRUE(clip);
        engine::LogCapture log;
        Listening l(clip, true);
        ASSERT_TRUE(l.audio->UseBackend(backend));
        l.source->Play();
        l.world.StepSeconds(clip->length() + 1.0f);
        EXPECT_TRUE(l.source->isPlaying());
        EXPECT_NEAR(l.source->playbackTime(), 1.0f, 0.05f) << "looped by the clock";
        EXPECT_EQ(log.Count("broken_music.ogg"), 0) << "decoded after all";
        EXPECT_FALSE(clip->undecodable());
    }
}

TEST(StreamRule, MusicAndLongClipsStreamTheRestDecodeWhole) {
    struct Case {
        const char* file;
        bool streamed;
    };
    for (const Case& c : {Case{"menu_ambient.ogg", true}, Case{"music_ambient.ogg", true},
                          Case{"lamp_buzz.ogg", false}, Case{"player_where.ogg", false},
                          Case{"button_press.wav", false}}) {
        SCOPED_TRACE(c.file);
        std::string error;
        auto clip = engine::AssetTraits<AudioClip>::Load(SoundPath(c.file), error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->streamed(), c.streamed);
    }
    engine::PcmData pcm;
    pcm.sampleRate = 8000;
    pcm.samples.resize(8000 * 11);
    EXPECT_FALSE(AudioClip("made", std::move(pcm)).streamed()) << "a clip in memory stays there";
}

}  // namespace
