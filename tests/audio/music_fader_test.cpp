/*
 * Checks how a MusicFader moves an AudioSource's volume, using a small headless world. A test
 * builds a Fader, calls Play, Stop or InstantStop, then steps frames and reads the volume. The
 * call itself takes the first step, and a further one follows per 0.1 s until the limit is met or
 * passed. The fader's own CurrentVolume and the source's volume can differ, so some tests read
 * both.
 */
#include "audio/music_fader.h"

#include <gtest/gtest.h>

#include "platform/audio/audio_source.h"
#include "platform/testing/headless_world.h"

namespace {

using Audio::MusicFader;

struct Fader {
    engine::testing::HeadlessWorld world;
    engine::AudioSource* source = nullptr;
    MusicFader* fader = nullptr;
    Fader(float startVolume, float maxVolume, float rate = 0.1f, float minVolume = 0) {
        engine::GameObject& music = world.SpawnObject("Music");
        source = &world.AddTo<engine::AudioSource>(music, [=](engine::AudioSource& a) {
            a.playOnAwake = false;
            a.volume = startVolume;
        });
        fader = &world.AddTo<MusicFader>(music, [=](MusicFader& f) {
            f.maxVolume = maxVolume;
            f.minVolume = minVolume;
            f.increaseVolumeRate = rate;
            f.decreaseVolumeRate = rate;
        });
        world.StartScene();
    }
    // Volumes right after the call, then after each 0.1 s.
    std::vector<float> Steps(int count) {
        // The first entry is read before time moves, so it holds the step made by the call itself;
        // the list has count + 1 entries.
        std::vector<float> out{fader->CurrentVolume()};
        for (int i = 0; i < count; ++i) {
            world.StepFrames(10, 0.01f);
            out.push_back(fader->CurrentVolume());
        }
        return out;
    }
};

void ExpectVolumes(const std::vector<float>& got, const std::vector<float>& want) {
    // A fatal failure leaves only this helper, which keeps the loop from indexing past a shorter
    // want.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5) << "step " << i;
}

TEST(MusicFader, FadesInInTenthSecondStepsAndEndsAtTheTarget) {
    Fader f(0, 0.5f);
    f.fader->Play();
    ExpectVolumes(f.Steps(6), {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.5f, 0.5f});
    EXPECT_FLOAT_EQ(f.source->volume, 0.5f);
}

TEST(MusicFader, TheLastStepMayPassTheTarget) {
    Fader f(0, 0.55f);
    f.fader->Play();
    // 0.5 is still below 0.55, so one more whole step is added and the result is not clamped.
    ExpectVolumes(f.Steps(7), {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.6f, 0.6f});
}

TEST(MusicFader, PlayWhileFadingOutTurnsBackFromWhereItIs) {
    Fader f(0.8f, 0.8f);
    f.fader->Stop();
    f.world.StepFrames(10, 0.01f);  // 0.7, then 0.6
    f.fader->Play();
    ExpectVolumes(f.Steps(3), {0.7f, 0.8f, 0.8f, 0.8f});
}

TEST(MusicFader, AtOrAboveTheTargetPlayChangesNothing) {
    Fader f(0.6f, 0.5f);
    f.fader->Play();
    ExpectVolumes(f.Steps(2), {0.6f, 0.6f, 0.6f});
}

TEST(MusicFader, AFadeOutMayEndBelowZeroAndTheNextFadeInStartsThere) {
    Fader f(0.25f, 1, 0.1f, 0);
    f.fader->Stop();
    ExpectVolumes(f.Steps(3), {0.15f, 0.05f, -0.05f, -0.05f});
    f.fader->Play();
    // The fade starts from -0.05, not from zero: -0.05 + 0.1 = 0.05.
    EXPECT_NEAR(f.fader->CurrentVolume(), 0.05f, 1e-5);
}

TEST(MusicFader, InstantStopSilencesNowThenTheFadeOutGoesOn) {
    Fader f(0.5f, 1);
    f.fader->InstantStop();
    EXPECT_EQ(f.source->volume, 0);
    // The fader keeps its own level: 0.5 less one step is 0.4, and the next step writes 0.3 to the
    // source, making it audible again.
    EXPECT_NEAR(f.fader->CurrentVolume(), 0.4f, 1e-5);
    f.world.StepFrames(10, 0.01f);
    EXPECT_NEAR(f.source->volume, 0.3f, 1e-5);
    Fader g(0.1f, 1);  // one step reaches the floor: it stays silent
    g.fader->InstantStop();
    g.world.StepFrames(30, 0.01f);
    EXPECT_EQ(g.source->volume, 0);
}

TEST(MusicFader, NoStepWhileTimeStandsStill) {
    Fader f(0, 1);
    engine::Time::SetTimeScale(0);
    f.fader->Play();
    f.world.StepFrames(50, 0.01f);
    // Only the step inside Play happens; the later ones wait on scaled time.
    EXPECT_NEAR(f.fader->CurrentVolume(), 0.1f, 1e-6);
}

}  // namespace
