// Playback heard through the loopback mix: main clip and one-shots, restart, volume, pausing as a
// set, the voice pool, and positioning against the listener.
#include <gtest/gtest.h>

#include <functional>

#include "audio_fixture.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/mix_capture.h"
#include "platform/core/log.h"
#include "platform/testing/headless_world.h"

namespace {

using engine::AudioBackend;
using engine::AudioClip;
using engine::AudioListener;
using engine::AudioSource;
using engine::AudioSystem;
using engine::MixLevels;
using engine::Vector3;
using engine::testing::HeadlessWorld;
using test::kSilent;
using test::kSounding;
using test::Tone;

// --- playback ----------------------------------------------------------------------------------

// A started world with a listener at the origin looking along -Z, on the loopback backend unless
// a test switches it.
class AudioPlayback : public ::testing::Test {
protected:
    // The components are spawned before StartScene and the audio system is fetched after it. Both
    // assertions are fatal, so a failure here skips the test body; Listen and LastFrame therefore
    // dereference ListenToMix() without checking it for null.
    void SetUp() override {
        listener = &world.Spawn<AudioListener>("Listener");
        world.StartScene();
        audio = &world.GetFacility<AudioSystem>();
        ASSERT_EQ(audio->backend(), AudioBackend::Loopback) << "the loopback mix must always open";
        ASSERT_TRUE(audio->ListenToMix());
    }

    // Spawns a quiet 2D source that starts only when told to. The defaults are set before `init`
    // runs, so a test can override them, as the play-on-awake and positioning tests do. The world
    // owns the source: the returned reference must not be used after the object is destroyed.
    AudioSource& Source(const std::string& name, std::shared_ptr<AudioClip> clip,
                        std::function<void(AudioSource&)> init = {}) {
        return world.Spawn<AudioSource>(name, [&](AudioSource& s) {
            s.clip = std::move(clip);
            s.playOnAwake = false;
            s.spatialBlend = 0;
            if (init) init(s);
        });
    }

    // Measures everything mixed from now until `seconds` later. Listening moves the world on, so
    // each call also uses up that much of the playing clips and has to be counted in a test's
    // timeline.
    MixLevels Listen(float seconds) {
        audio->ListenToMix()->Mark();
        world.StepSeconds(seconds);
        return audio->ListenToMix()->SinceMark();
    }
    // Levels of the newest mixed block only, with no time passing. Use it to check for silence
    // after a stop, where Listen would also catch the fade-out.
    MixLevels LastFrame() const { return audio->ListenToMix()->LastBlockLevels(); }

    // The two pointers below refer to objects living in this world and own nothing.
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
    // A sine of amplitude 0.5 has an RMS of about 0.35, so 0.05 leaves ample room for whatever
    // gain the mix applies.
    EXPECT_GT(playing.Rms(), 0.05f);

    src.Stop();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(audio->activeVoiceCount(), 0) << "the voice is free at once";
    world.StepFrames(2);  // the first fades it out
    EXPECT_LT(LastFrame().Peak(), kSilent);
}

TEST_F(AudioPlayback, FramesRenderUnscaledTimeCarryingTheFraction) {
    engine::MixCapture& mix = *audio->ListenToMix();
    const int64_t before = mix.framesRendered();
    world.time().timeScale = 0;  // the mix runs on unscaled time
    // One step is 0.013 * 44100 = 573.3 sample frames. Dropping the 0.3 each time would lose 30
    // over the hundred steps, far outside the tolerance of one.
    for (int i = 0; i < 100; ++i) world.StepFrame(0.013f);
    EXPECT_NEAR(static_cast<double>(mix.framesRendered() - before), 100 * 0.013 * 44100, 1.0);
    // The block holds interleaved stereo, so an odd sample count would mean half a frame.
    EXPECT_EQ(mix.lastBlock().size() % 2, 0u);
}

TEST_F(AudioPlayback, OneShotOverlapsTheMainClipAndOutlastsItsPlayAndStop) {
    AudioSource& src = Source("Radio", Tone(3), [](AudioSource& s) { s.loop = true; });
    src.Play();
    src.PlayOneShot(Tone(0.5f));
    EXPECT_EQ(audio->activeVoiceCount(), 2);
    world.StepSeconds(0.2f);

    src.Play();  // restarts the main clip only
    EXPECT_EQ(audio->activeVoiceCount(), 2);
    world.StepSeconds(0.1f);
    src.Stop();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(audio->activeVoiceCount(), 1);
    // This listens from 0.3 s to 0.45 s after the one-shot began, inside its 0.5 s. The main clip
    // is already stopped, so what sounds can only be the one-shot.
    EXPECT_GT(Listen(0.15f).Peak(), kSounding) << "the one-shot goes on after Stop";

    // It ends 0.5 s after it began, not 0.5 s after the restart.
    world.StepSeconds(0.1f);
    // The clock is now at 0.55 s. Had the Play at 0.2 s restarted the one-shot too, it would still
    // be sounding until 0.7 s.
    EXPECT_EQ(audio->activeVoiceCount(), 0);
    EXPECT_LT(LastFrame().Peak(), kSilent);
}

TEST_F(AudioPlayback, PlayRestartsTheMainClipFromItsStart) {
    // Loud for its first 0.2 s, silent for the rest.
    AudioSource& src = Source("Knock", Tone(0.2f, 1.0f));
    // At 0.5 s the clip is past its loud 0.2 s but short of its 1 s end, so silence here comes
    // from the position in the clip and not from the voice having ended.
    src.Play();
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
        // No loop is needed: a case takes little more than 0.3 s of the 2 s clip.
        AudioSource& src = Source(c.name, Tone(2));
        if (c.oneShot)
            src.PlayOneShot(src.clip);
        else
            src.Play();
        world.StepSeconds(0.1f);
        const float full = Listen(0.1f).Rms();
        src.SetVolume(0.5f);
        world.StepFrame();  // the gain change settles
        const float half = Listen(0.1f).Rms();
        EXPECT_GT(full, 0.05f);
        // Comparing two measurements of the same tone cancels the gain of the mix, so only the
        // volume change is left in the ratio.
        EXPECT_NEAR(half / full, 0.5f, 0.05f);
        // Volumes above the range are clamped to 1, not stored as given.
        src.SetVolume(7);
        EXPECT_FLOAT_EQ(src.volume, 1);
        // Clears the source and gives its fade-out a frame, so the next case measures only its own
        // sound.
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
    // The gain change needs a frame to settle; without this step the listening below would include
    // the tail of the old level and fail the silence check.
    world.StepFrame();
    EXPECT_LT(Listen(0.1f).Peak(), kSilent);
    audio->SetVolume(0.25f);
    world.StepFrame();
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
        // The voices must be free before any frame is stepped, even for a destroyed object. Only
        // the audible fade is left for the frames that follow. After the last case `src` is no
        // longer to be touched.
        c.end(src);
        EXPECT_EQ(audio->activeVoiceCount(), 0);
        world.StepFrames(2);  // the first fades them out
        EXPECT_LT(LastFrame().Peak(), kSilent);
    }
}

TEST_F(AudioPlayback, PlayOnAwakeStartsTheClipWhenTheSourceIsEnabled) {
    // Has to exist before the refused Play below, whose message it catches.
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
    // Reactivating starts the clip again because playOnAwake applies on every enable, not just the
    // first; no Play call is needed.
    src.gameObject().SetActive(true);
    EXPECT_TRUE(src.isPlaying());
    EXPECT_GT(Listen(0.1f).Peak(), kSounding);
}

TEST_F(AudioPlayback, PauseAllHoldsEverySourceAndResumeAllLeavesTheOwnPausedOnesPaused) {
    AudioSource& music = Source("Music", Tone(3), [](AudioSource& s) { s.loop = true; });
    AudioSource& radio = Source("Radio", Tone(3), [](AudioSource& s) { s.loop = true; });
    // Has no clip of its own; PlayOneShot brings one, so this source contributes a single one-shot
    // voice.
    AudioSource& steps = Source("Steps", nullptr);
    music.Play();
    radio.Play();
    steps.PlayOneShot(Tone(0.5f));
    world.StepSeconds(0.1f);
    radio.Pause();  // paused on its own, before the pause menu
    EXPECT_TRUE(radio.isPaused());
    EXPECT_FALSE(radio.isPlaying());
    world.StepFrame();  // it fades out, then holds
    // Read only after the fade frame, since the position may still move while fading. From here it
    // must stay exactly the same until UnPause.
    const float radioAt = radio.playbackTime();

    audio->PauseAll();
    // Stops game time as a pause menu would. The mix runs on unscaled time, so it is PauseAll and
    // not this line that holds the voices.
    world.time().timeScale = 0;
    world.StepFrame();  // everything fades out, then holds
    const float musicAt = music.playbackTime();
    // 0.6 s is longer than the whole one-shot, so if it kept running unheard it would be gone by
    // the voice count below.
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
    // A Play during PauseAll is accepted but the voice waits at its very start.
    EXPECT_FLOAT_EQ(door.playbackTime(), 0);

    menu.Play();
    EXPECT_GT(Listen(0.1f).Peak(), kSounding);
    EXPECT_GT(menu.playbackTime(), 0.05f);

    audio->ResumeAll();
    world.StepSeconds(0.1f);
    // 0.3 s have passed since door.Play(), 0.2 s of them under PauseAll. A position near 0.1 shows
    // that the wait did not count.
    EXPECT_NEAR(door.playbackTime(), 0.1f, 0.03f) << "it began at ResumeAll";
}

// A clip held at a steady level: cut anywhere, it would step to zero, the loudest click a wave
// caught mid-swing can give.
std::shared_ptr<AudioClip> Held(float seconds) {
    engine::PcmData pcm;
    pcm.channels = 1;
    pcm.sampleRate = test::kClipRate;
    // 16000 of 32768 is a level of about 0.49. Every sample is equal, so looping adds no step at
    // the seam either.
    pcm.samples.assign(static_cast<size_t>(seconds * test::kClipRate), 16000);
    return std::make_shared<AudioClip>("held", std::move(pcm));
}

// The largest change from one sample frame of the recording to the next, either channel.
float LargestStep(const engine::PcmData& recorded) {
    // Samples are interleaved stereo, so i and i - 2 are neighbours in the same channel. The
    // subtraction is done in int and cannot overflow. For {0, 0, 16000, 16000} the result is 16000
    // / 32768, about 0.49; a recording of one frame or none gives 0.
    int largest = 0;
    for (size_t i = 2; i < recorded.samples.size(); ++i)
        largest = std::max(largest, std::abs(recorded.samples[i] - recorded.samples[i - 2]));
    return largest / 32768.0f;
}

TEST_F(AudioPlayback, AStopOrAPauseFadesOutInsteadOfCuttingAndAResumeFadesIn) {
    struct Case {
        const char* name;
        // An empty `resume` marks a cut that ends the voice for good; the loop then skips the
        // second half of the check.
        std::function<void(AudioSource&, AudioSystem&)> cut, resume;
    };
    const std::vector<Case> cases = {
        {"Stop", [](AudioSource& s, AudioSystem&) { s.Stop(); }, {}},
        {"StopAll of a one-shot", [](AudioSource& s, AudioSystem&) { s.StopAll(); }, {}},
        {"disabled", [](AudioSource& s, AudioSystem&) { s.SetEnabled(false); }, {}},
        {"PauseAll", [](AudioSource&, AudioSystem& a) { a.PauseAll(); },
         [](AudioSource&, AudioSystem& a) { a.ResumeAll(); }},
        {"Pause", [](AudioSource& s, AudioSystem&) { s.Pause(); },
         [](AudioSource& s, AudioSystem&) { s.UnPause(); }},
    };
    engine::MixCapture& mix = *audio->ListenToMix();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AudioSource& src = Source(c.name, Held(3), [](AudioSource& s) { s.loop = true; });
        // The case's name picks how the clip is played: a name starting with "StopAll" uses a
        // one-shot. Renaming that case would silently test the main clip instead.
        if (std::string(c.name).starts_with("StopAll"))
            src.PlayOneShot(src.clip);
        else
            src.Play();
        world.StepSeconds(0.1f);
        const float level = LastFrame().Peak();
        ASSERT_GT(level, 0.2f);
        mix.StartRecording();
        // One steady frame is recorded before the cut, so that the join between full level and the
        // first faded sample is inside the recording. LargestStep sees only steps within it.
        world.StepFrame();
        c.cut(src, *audio);
        world.StepFrames(2);
        const engine::PcmData out = mix.Recorded();
        EXPECT_LT(LastFrame().Peak(), kSilent) << "silent within a frame";
        // A fall over the fade, not a step: no sample more than a twentieth of the level below
        // the one before it.
        EXPECT_LT(LargestStep(out), level / 20) << "of " << level;
        if (c.resume) {
            // Starts from the silence of the held voice, so a resume that jumped straight to full
            // level would show as one large step.
            mix.StartRecording();
            c.resume(src, *audio);
            world.StepFrames(3);
            EXPECT_NEAR(LastFrame().Peak(), level, 0.01f) << "back at its level";
            EXPECT_LT(LargestStep(mix.Recorded()), level / 20) << "risen, not stepped up";
        }
        engine::Destroy(src.gameObject());
        world.StepFrames(2);
    }
}

TEST_F(AudioPlayback, OneShotsBeyondThePoolCutTheOldestButNeverAMainClip) {
    AudioSource& music = Source("Music", Tone(3), [](AudioSource& s) { s.loop = true; });
    AudioSource& sfx = Source("Sfx", nullptr);
    music.Play();
    std::vector<std::shared_ptr<AudioClip>> clips;
    // With V voices and one taken by the music, V - 1 one-shots fit out of V + 5, so the six
    // oldest are cut: i = 0 to 5, lasting 0.5 to 0.55 s. The shortest survivor, i = 6, lasts 0.56
    // s. No time passes between the calls, so age here means call order.
    for (int i = 0; i < audio->voiceCount() + 5; ++i) clips.push_back(Tone(0.5f + 0.01f * i));
    for (const auto& c : clips) {
        sfx.PlayOneShot(c);
        EXPECT_LE(audio->activeVoiceCount(), audio->voiceCount());
    }
    EXPECT_EQ(audio->activeVoiceCount(), audio->voiceCount());
    EXPECT_TRUE(music.isPlaying());
    // The survivors are the newest: the longest clips, so the last to end.
    world.StepSeconds(0.5f + 0.01f * 5);
    // At 0.55 s each of the six early clips would have run out. A full pool shows that they were
    // the ones cut, and not newer clips.
    EXPECT_EQ(audio->activeVoiceCount(), audio->voiceCount());
}

TEST_F(AudioPlayback, ClipAtAPointPlaysOutAndASceneLoadCutsIt) {
    audio->PlayClipAtPoint(Tone(0.3f), {-4, 0, 0});
    const MixLevels l = Listen(0.1f);
    EXPECT_GT(l.rms[0], 1.5f * l.rms[1]) << "heard from the left";
    world.StepSeconds(0.3f);
    EXPECT_EQ(audio->activeVoiceCount(), 0);

    audio->PlayClipAtPoint(Tone(2), {0, 0, -2});
    world.StepFrame();
    EXPECT_EQ(audio->activeVoiceCount(), 1);
    // The 2 s clip has barely begun, so only the unload can have freed its voice.
    world.UnloadScene();
    EXPECT_EQ(audio->activeVoiceCount(), 0);
}

// --- positioning -------------------------------------------------------------------------------

enum class Side { Left, Right, Centre };

// The yaw is in degrees and the source position is in world space, not relative to the listener.
struct SpatialCase {
    const char* name;
    float listenerYaw;
    Vector3 source;
    float spatialBlend;
    Side louder;
};

TEST_F(AudioPlayback, SourcesAreHeardFromWhereTheyAreRelativeToTheListener) {
    // At yaw 90 the listener faces -X and its right-hand side points along -Z, so a source at (0,
    // 0, -5) is heard on the right. The blends 0.4 and 0.6 bracket the point where positioning
    // sets in: at 0.4 the channels must still be equal within 5 percent.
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
        // The listener is shared by all the cases, so its yaw is set each time, also when it is 0.
        listener->transform().SetEulerAngles({0, c.listenerYaw, 0});
        AudioSource& src = Source(c.name, Tone(2), [&](AudioSource& s) {
            s.spatialBlend = c.spatialBlend;
            s.loop = true;
        });
        src.transform().SetPosition(c.source);
        src.Play();
        // Lets the new position reach the mix and the source destroyed at the end of the previous
        // case fade out before anything is measured.
        world.StepFrame();
        const MixLevels l = Listen(0.1f);
        ASSERT_GT(l.Rms(), 0.01f);
        // Left over right: above 1 the sound leans left. The assertion before it keeps a silent
        // mix from turning this into zero divided by zero.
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
    // spatialBlend is left at its default, and the expectations below hold only if that default is
    // positioned sound.
    AudioSource& src = world.AddTo<AudioSource>(radio, [](AudioSource& s) {
        s.clip = Tone(3);
        s.loop = true;
        s.playOnAwake = false;
    });
    radio.transform().SetLocalPosition({-4, 0, 0});
    src.Play();
    // Both kinds of voice play together, so if either stayed behind after a move it would pull the
    // ratio back towards 1.
    src.PlayOneShot(Tone(3));
    auto side = [&] {
        world.StepFrame();  // the move reaches the mix
        const MixLevels l = Listen(0.1f);
        return l.rms[0] / l.rms[1];
    };
    EXPECT_GT(side(), 1.5f) << "starts on the left";
    radio.transform().SetLocalPosition({4, 0, 0});
    EXPECT_LT(side(), 1 / 1.5f) << "the object moved right";
    // The radio keeps its local x of 4, so its world x becomes -8 + 4 = -4.
    cart.transform().SetPosition({-8, 0, 0});
    EXPECT_GT(side(), 1.5f) << "its parent took it left";
    listener->transform().SetPosition({-4, 0, 4});  // the radio is now at (-4, 0, 0)
    EXPECT_NEAR(side(), 1, 0.05f) << "the listener walked round to face it";
}

struct DistanceCase {
    float near, far;
    float minDistance, maxDistance;
    float expectedRatio;  // far level over near level
    engine::AudioRolloff rolloff = engine::AudioRolloff::Inverse;
};

TEST_F(AudioPlayback, LevelFallsWithDistanceBetweenMinAndMax) {
    // Inverse: the distance is held between min and max, and the level is min over that distance.
    // For 10 m and 40 m with max 10, both count as 10 and the ratio is 1. Linear: 5.5 m between 1
    // and 10 gives 1 - 4.5 / 9 = 0.5.
    const std::vector<DistanceCase> cases = {
        {1, 2, 1, 100, 0.5f},  // minDistance / distance
        {2, 8, 1, 100, 0.25f},
        {0.2f, 0.8f, 1, 100, 1},  // inside minDistance: full level
        {10, 40, 1, 10, 1},       // beyond maxDistance: no further fall
        {2, 4, 2, 100, 0.5f},
        // Linear: straight down to nothing at maxDistance, and nothing beyond.
        {1, 5.5f, 1, 10, 0.5f, engine::AudioRolloff::Linear},
        {0.5f, 10, 1, 10, 0, engine::AudioRolloff::Linear},
        {2, 30, 1, 10, 0, engine::AudioRolloff::Linear},
    };
    for (const DistanceCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.near << " m vs " << c.far << " m, min " << c.minDistance << ", max "
                     << c.maxDistance
                     << (c.rolloff == engine::AudioRolloff::Linear ? ", linear" : ""));
        AudioSource& src = Source("Hum", Tone(3), [&](AudioSource& s) {
            s.spatialBlend = 1;
            s.loop = true;
            s.minDistance = c.minDistance;
            s.maxDistance = c.maxDistance;
            s.rolloffMode = c.rolloff;
        });
        auto levelAt = [&](float distance) {
            // Straight ahead of the listener at any distance, so panning stays the same and only
            // the distance changes the level.
            src.transform().SetPosition({0, 0, -distance});
            world.StepFrame();
            return Listen(0.1f).Rms();
        };
        src.Play();
        const float near = levelAt(c.near);
        const float far = levelAt(c.far);
        // Only the near level must be audible, as it is the divisor; the far one may rightly be
        // zero. The quietest near case is 10 m at min 1, a tenth of the full level.
        ASSERT_GT(near, 0.01f);
        EXPECT_NEAR(far / near, c.expectedRatio, 0.05f);
        engine::Destroy(src.gameObject());
    }
}

}  // namespace
