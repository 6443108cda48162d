// The same play-state rules on the loopback (mixed or not yet listened to) and silent backends,
// switching between them, listening to the mix from the middle of a clip, and recording it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "audio_fixture.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/mix_capture.h"
#include "platform/audio/wav_format.h"
#include "platform/testing/headless_world.h"

namespace {

using engine::AudioBackend;
using engine::AudioClip;
using engine::AudioSource;
using engine::AudioSystem;
using engine::PcmData;
using engine::testing::HeadlessWorld;
using test::ReadBytes;
using test::Tone;

// --- the same play-state rules on each backend ---------------------------------------------------

struct BackendCase {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    AudioBackend backend;
    bool listened;  // the mix is rendered
};

// Runs each TEST_P below once for every BackendCase, so a rule written once has to hold whether
// the voices are mixed or just timed.
class AudioOnEachBackend : public ::testing::TestWithParam<BackendCase> {
protected:
    void SetUp() override {
        world.StartScene();
        audio = &world.GetFacility<AudioSystem>();
        // The backend is chosen before anyone listens, and the asserts stop the test if the switch
        // did not take, since it would otherwise pass on the wrong backend.
        ASSERT_TRUE(audio->UseBackend(GetParam().backend));
        ASSERT_EQ(audio->backend(), GetParam().backend);
        if (GetParam().listened) {
            ASSERT_TRUE(audio->ListenToMix());
        }
        // Also guards the unheard case: a mix that existed without being asked for would make it
        // the same as the listened one.
        ASSERT_EQ(audio->mix() != nullptr, GetParam().listened);
    }
    // Sources are spawned into a scene that is already running, with playOnAwake off, so a voice
    // starts only when the test calls for it. The clip may be null for a source that just plays
    // one-shots.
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
    // The clip lasts 0.3 s: played once it is still going at 0.2 and over at 0.4. Looped for 1.3 s
    // it has gone round four times and its playback time is back near 0.1, which is why that must
    // stay below 0.3.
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
        world.StepSeconds(c.after);
        EXPECT_EQ(src.isPlaying(), c.playing);
        EXPECT_EQ(audio->activeVoiceCount(), c.playing ? 1 : 0);
        if (c.loop) {
            EXPECT_LT(src.playbackTime(), 0.3f);
        }
        // The looping voices would go on into the next case and upset its exact voice count. The
        // frame after Destroy gives the removal time to happen.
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
    // Near 0.1 and not 0.6, so the second Play went back to the start. The tolerance of 0.03 is a
    // little under two frames.
    EXPECT_NEAR(src.playbackTime(), 0.1f, 0.03f);

    src.Pause();
    world.StepFrame();  // it fades out first (on the mixing backend)
    // Read after the fade-out frame, since the time may still move during it; from here on it must
    // not change at all.
    const float at = src.playbackTime();
    world.StepSeconds(1.5f);
    EXPECT_FALSE(src.isPlaying());
    EXPECT_TRUE(src.isPaused());
    EXPECT_FLOAT_EQ(src.playbackTime(), at) << "a paused clip does not run out";

    src.UnPause();
    EXPECT_TRUE(src.isPlaying());
    // About 0.9 s of the clip is left after the pause at 0.1, so one more second plays it out, and
    // the playback time returns to 0.
    world.StepSeconds(1.0f);
    EXPECT_FALSE(src.isPlaying()) << "played out after resuming";
    EXPECT_FLOAT_EQ(src.playbackTime(), 0);
}

TEST_P(AudioOnEachBackend, PauseAllHoldsOneShotsUntilResumeAll) {
    AudioSource& src = Source(nullptr, false);
    // The source has no clip of its own; the one-shot brings its own, so the voice count is the
    // way to follow it.
    src.PlayOneShot(Tone(0.3f));
    world.StepSeconds(0.1f);
    audio->PauseAll();
    world.StepSeconds(1.0f);
    EXPECT_EQ(audio->activeVoiceCount(), 1);
    audio->ResumeAll();
    // Played so far: 0.1 s before the pause and 0.15 s after, 0.25 of 0.3, so the voice is still
    // there. The next 0.1 s takes it past the end. Had the paused second counted, it would be gone
    // already.
    world.StepSeconds(0.15f);
    EXPECT_EQ(audio->activeVoiceCount(), 1);
    world.StepSeconds(0.1f);
    EXPECT_EQ(audio->activeVoiceCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Backends, AudioOnEachBackend,
    ::testing::Values(BackendCase{"Loopback", AudioBackend::Loopback, true},
                      BackendCase{"LoopbackUnheard", AudioBackend::Loopback, false},
                      BackendCase{"Silent", AudioBackend::Null, false}),
    [](const ::testing::TestParamInfo<BackendCase>& info) { return std::string(info.param.name); });

// --- listening -----------------------------------------------------------------------------------

// Nothing is mixed until something listens; a clip started before that is then heard from where
// its clock got to, and ends when it would have.
TEST(AudioListening, NothingIsMixedUntilListenedThenVoicesGoOnFromTheirClock) {
    struct Case {
        const char* name;
        float before;     // seconds played before listening
        bool heldBefore;  // paused by its source when listening starts
        float loudFor;    // seconds still heard after listening (and un-pausing)
    };
    // The tone lasts 1 s, so loudFor is what remains of it: 0.4 after 0.6 s played, 0.7 after 0.3
    // s. The half second spent paused is not taken off.
    const std::vector<Case> cases = {
        {"from the start", 0, false, 1.0f},
        {"after 0.6 s", 0.6f, false, 0.4f},
        {"held at 0.3 s", 0.3f, true, 0.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessWorld world;
        AudioSource& src = world.Spawn<AudioSource>("Beep", [](AudioSource& s) {
            s.clip = Tone(1);
            s.spatialBlend = 0;
            s.playOnAwake = false;
        });
        world.StartScene();
        AudioSystem& audio = world.GetFacility<AudioSystem>();
        ASSERT_EQ(audio.backend(), AudioBackend::Loopback);
        EXPECT_FALSE(audio.mix()) << "no one listens yet";
        src.Play();
        world.StepSeconds(c.before);
        if (c.heldBefore) {
            src.Pause();
            world.StepSeconds(0.5f);  // a held voice keeps its place meanwhile
        }

        engine::MixCapture* mix = audio.ListenToMix();
        ASSERT_TRUE(mix);
        EXPECT_EQ(mix->framesRendered(), 0) << "nothing was mixed before";
        // Asking again hands back the same capture, so later calls neither restart the mix nor
        // lose its marks.
        EXPECT_EQ(audio.ListenToMix(), mix);
        if (c.heldBefore) {
            mix->Mark();
            world.StepSeconds(0.2f);
            EXPECT_LT(mix->SinceMark().Peak(), test::kSilent) << "still held";
            src.UnPause();
        }
        mix->Mark();
        // Stops 0.1 s short of the expected end, and the 0.2 s step below goes 0.1 s past it, so
        // the end is pinned down from both sides.
        world.StepSeconds(c.loudFor - 0.1f);
        EXPECT_GT(mix->SinceMark().Peak(), test::kSounding);
        EXPECT_TRUE(src.isPlaying());
        world.StepSeconds(0.2f);
        EXPECT_FALSE(src.isPlaying()) << "ends when its clock said it would";
        // A new mark leaves the sounding part out of the peak, which then covers only what came
        // after the end.
        mix->Mark();
        world.StepSeconds(0.2f);
        EXPECT_LT(mix->SinceMark().Peak(), test::kSilent);
    }
}

TEST(AudioListening, ABackendSwappedInStillMixesForTheListener) {
    HeadlessWorld world;
    world.StartScene();
    AudioSystem& audio = world.GetFacility<AudioSystem>();
    ASSERT_TRUE(audio.ListenToMix());
    // Swapping in the same kind of backend still replaces it. The wish to listen must outlive the
    // swap, so the mix is asked for again afterwards without another ListenToMix.
    ASSERT_TRUE(audio.UseBackend(AudioBackend::Loopback));
    ASSERT_TRUE(audio.mix());
    world.StepFrames(6);
    EXPECT_GT(audio.mix()->framesRendered(), 0);
}

TEST(AudioBackends, SilentBackendHasNoMixAndSwitchingStopsEveryVoice) {
    HeadlessWorld world;
    AudioSource& src = world.Spawn<AudioSource>("Src", [](AudioSource& s) {
        s.clip = Tone(2);
        // A looping clip cannot run out by itself, so if it is not playing after the switch, the
        // switch stopped it.
        s.loop = true;
    });
    world.StartScene();
    AudioSystem& audio = world.GetFacility<AudioSystem>();
    EXPECT_TRUE(src.isPlaying()) << "playOnAwake";
    ASSERT_TRUE(audio.UseBackend(AudioBackend::Null));
    EXPECT_FALSE(audio.mix());
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(audio.activeVoiceCount(), 0);
    // Voices are stopped, not barred: the source can start again on the silent backend, where it
    // is timed without a mix.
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
    ASSERT_TRUE(audio.ListenToMix());
    // Recording starts before Play, so the beep lies at the beginning of the recorded samples and
    // the ranges below can be fixed numbers.
    audio.ListenToMix()->StartRecording();
    src.Play();
    world.StepFrames(60);  // one second
    PcmData pcm = audio.ListenToMix()->Recorded();
    EXPECT_EQ(pcm.channels, 2);
    EXPECT_EQ(pcm.sampleRate, 44100);
    // One second at 44100 frames a second, exact because each of the 60 steps adds 735.
    ASSERT_EQ(pcm.frames(), 44100);
    auto peak = [&](int64_t from, int64_t to) {
        int p = 0;
        // Samples are interleaved left and right, so frame n sits at 2n and 2n + 1. Widening to
        // int before abs keeps -32768 in range.
        for (int64_t i = from * 2; i < to * 2; ++i)
            p = std::max(p, std::abs(static_cast<int>(pcm.samples[static_cast<size_t>(i)])));
        return p;
    };
    // The beep of 0.5 s is 22050 frames long. The two ranges stop short of that end and start 1950
    // frames after it, which leaves room for the start and the tail.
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
    // The 16-bit samples must come back bit for bit, so no tolerance is given.
    EXPECT_EQ(back.samples, pcm.samples);
}

}  // namespace
