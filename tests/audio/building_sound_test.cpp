// The building as the player hears it, through the loopback mix of the real game scene: the
// music bed gives way while Morvane runs at the player and comes back once it has given up the
// search; Morvane's voice and steps carry over the music from as far as it hears the player, and
// the capture's sting cuts short whatever it was saying.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/music_fader.h"
#include "enemy/enemy_ai.h"
#include "enemy/foot_steps.h"
#include "enemy/voice_speaker.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/mix_capture.h"
#include "platform/audio/sound_sheet.h"
#include "platform/cutscene/cutscene_player.h"
#include "platform/navigation/nav_agent.h"
#include "platform/sensors/range_sensor.h"
#include "support/game_scene.h"

namespace {

using State = EnemyAi::BehaviorType;
using engine::AudioChannel;

struct Building : test::GameScene {
    Building() {
        WakeUp();
        world.StepSeconds(3);  // the music has faded in after the wake-up
    }
    EnemyAi& ai() { return test::Get<EnemyAi>(world, "Morvane"); }
    engine::NavAgent& agent() { return test::Get<engine::NavAgent>(world, "Morvane"); }
    engine::AudioSource& music() { return test::Get<engine::AudioSource>(world, "Music"); }
    Audio::MusicFader& fader() { return test::Get<Audio::MusicFader>(world, "Music"); }
    // The fade-in ends on the step that reaches the top, which may pass it by a little.
    bool MusicAtFull() {
        return music().volume >= fader().maxVolume - 1e-4f &&
               music().volume <= fader().maxVolume + fader().increaseVolumeRate;
    }
    engine::AudioSystem& audio() { return world.GetFacility<engine::AudioSystem>(); }
    // Only `channel` reaches the mix.
    void HearOnly(AudioChannel channel) {
        for (AudioChannel c : {AudioChannel::Music, AudioChannel::Effects, AudioChannel::Voice})
            audio().SetChannelVolume(c, c == channel ? 1.0f : 0.0f);
    }
};

TEST(BuildingSound, TheMusicGivesWayToAChaseAndComesBackOnceTheSearchIsGivenUp) {
    Building b;
    ASSERT_GT(b.fader().maxVolume, 0.1f);
    ASSERT_TRUE(b.MusicAtFull()) << "faded in after the wake-up: " << b.music().volume;
    ASSERT_TRUE(b.music().isPlaying());

    // In the main corridor, in the path of its rounds: it sees the player and gives chase.
    b.player().SetPosition({-1, 0.9f, -6});
    b.StepUntil([&] { return b.ai().currentState == State::Chase; }, 40);
    ASSERT_EQ(b.ai().currentState, State::Chase) << "seen on its rounds";
    b.world.StepSeconds(1);
    EXPECT_LT(b.music().volume, 1e-3f) << "the music gives way to the chase";
    EXPECT_TRUE(b.music().isPlaying()) << "faded, not stopped: it goes on from where it is";

    // The player slips away, out of its sight and hearing: lost behind Office A's closed door,
    // then gone on to Cell 1. It gives up, searches where it lost the player, and leaves.
    b.player().SetPosition({-6, 0.9f, -1.5f});
    b.world.StepFrames(3);
    b.player().SetPosition({-18.6f, 0.9f, -13.6f});
    float toSearch = b.StepUntil([&] { return b.ai().currentState != State::Chase; }, 8);
    ASSERT_EQ(b.ai().currentState, State::Investigate) << "gave up after " << toSearch << " s";
    b.world.StepSeconds(2);
    EXPECT_LT(b.music().volume, 1e-3f) << "still quiet while it searches";

    float searched = b.StepUntil([&] { return b.ai().currentState != State::Investigate; }, 20);
    ASSERT_EQ(b.ai().currentState, State::Patrol) << "back on its rounds after " << searched;
    b.world.StepSeconds(2.5f);
    EXPECT_TRUE(b.MusicAtFull()) << "the music is back with its rounds: " << b.music().volume;
}

TEST(BuildingSound, ANoiseItGoesToLookAtLeavesTheMusicPlaying) {
    Building b;
    b.ai().Attract(b.Find("Morvane").transform().position() + engine::Vector3(2, 0, 0));
    float searched = b.StepUntil(
        [&] {
            EXPECT_TRUE(b.MusicAtFull()) << "no chase, no change: " << b.music().volume;
            return b.ai().currentState == State::Investigate;
        },
        2);
    ASSERT_EQ(b.ai().currentState, State::Investigate) << searched;
    b.StepUntil([&] { return b.ai().currentState != State::Investigate; }, 20);
    EXPECT_EQ(b.ai().currentState, State::Patrol);
    EXPECT_TRUE(b.MusicAtFull()) << b.music().volume;
}

// The mix while Morvane stands at the edge of its hearing, on the player's left, looking away:
// what it says and how its steps sound there, each measured alone against the music alone.
struct AtTheEdgeOfItsHearing : Building {
    engine::MixCapture* mix = nullptr;
    float musicRms = 0;
    AtTheEdgeOfItsHearing() {
        mix = audio().ListenToMix();
        if (!mix) return;
        // The lamps' buzz and the fan hum are effects too: off, so a step is heard alone.
        for (const char* loop : {"Lamps/Corridor Lamp Middle", "Lamps/Corridor Lamp Far East",
                                 "Moving Scenery/Ceiling Fan"})
            test::Get<engine::AudioSource>(world, loop).Stop();
        // Morvane stands still, far off, while the music alone is measured.
        agent().SetEnabled(false);
        agent().Warp({15, 0, -11.5f});
        world.StepFrames(2);
        HearOnly(AudioChannel::Music);
        mix->Mark();
        world.StepSeconds(5);
        musicRms = mix->SinceMark().Rms();
        // Then the player stands in the main corridor looking north, and Morvane comes to the
        // edge of its Near range to the west, on the player's left, looking away: heard, not
        // seen. The Near sensor takes the player in and speaks a nearby line.
        HearOnly(AudioChannel::Voice);
        const float hearing = test::Get<engine::RangeSensor>(world, "Morvane/Near").Radius();
        const engine::Vector3 at{6, 0.9f, -6};
        StandFacing(at, at + engine::Vector3(0, 0, -1));
        agent().Warp({at.x - (hearing - 0.2f), 0, at.z});
        Find("Morvane").transform().SetRotation(engine::EulerToQuaternion({0, 90, 0}));
        mix->Mark();
    }
    engine::AudioSource& voice() { return test::Get<engine::AudioSource>(world, "Morvane"); }
    static float Db(float level) { return 20 * std::log10(level); }
};

TEST(BuildingSound, MorvanesNearbyLineCarriesOverTheMusicAtTheEdgeOfItsHearing) {
    AtTheEdgeOfItsHearing b;
    ASSERT_NE(b.mix, nullptr);
    ASSERT_GT(b.musicRms, 0.01f);
    b.StepUntil([&] { return b.voice().isSounding(); }, 1);
    ASSERT_TRUE(b.voice().isSounding()) << "a nearby line";
    ASSERT_NE(b.ai().currentState, State::Chase) << "heard, not seen";
    b.StepUntil([&] { return !b.voice().isSounding(); }, 8);
    const engine::MixLevels line = b.mix->SinceMark();
    // Over the line, speech pauses included: at least 3 dB over the music it is heard against.
    EXPECT_GT(line.Rms(), b.musicRms * std::sqrt(2.0f))
        << "the line at " << b.Db(line.Rms()) << " dB, the music at " << b.Db(b.musicRms);
    EXPECT_GT(line.rms[0], line.rms[1]) << "from the left, where it stands";
}

TEST(BuildingSound, MorvanesStepsCarryOverTheMusicFromTheEdgeOfItsHearing) {
    AtTheEdgeOfItsHearing b;
    ASSERT_NE(b.mix, nullptr);
    b.HearOnly(AudioChannel::Effects);
    auto& feet = test::Get<engine::AudioSource>(b.world, "Morvane/Feet");
    ASSERT_FALSE(feet.isSounding()) << "it stands still";
    // A step's weight is in its first tenth of a second, the heel coming down: a thump is heard
    // once it rises over the steady bed of the music there (a line of speech needs more, to be
    // made out). Every step clip it walks with, each in its turn.
    auto& steps = test::Get<FootSteps>(b.world, "Morvane");
    ASSERT_FALSE(steps.footStepClips.empty());
    for (const auto& clip : steps.footStepClips) {
        b.world.StepSeconds(1);  // the last one has died away
        feet.PlayOneShot(clip);
        b.mix->Mark();
        b.world.StepSeconds(0.1f);
        const engine::MixLevels step = b.mix->SinceMark();
        EXPECT_GT(step.Rms(), b.musicRms) << clip->name() << " at " << b.Db(step.Rms())
                                          << " dB, the music at " << b.Db(b.musicRms);
        EXPECT_GT(step.rms[0], step.rms[1]) << clip->name() << ": from the left";
    }
}

TEST(BuildingSound, TheCapturesStingCutsShortTheLineMorvaneWasSaying) {
    Building b;
    auto& voice = test::Get<engine::AudioSource>(b.world, "Morvane");
    auto& player = test::Get<engine::AudioSource>(b.world, "Player");
    // Seen, it says a detected line and gives chase; it has the player within the line.
    test::Get<VoiceSpeaker>(b.world, "Morvane").SpeakPlayerDetected();
    b.ai().Chase();
    b.world.StepSeconds(0.5f);
    ASSERT_TRUE(voice.isSounding()) << "a detected line, seconds long";
    b.ai().Kill();
    b.StepUntil([&] { return player.isSounding(); }, 1);
    ASSERT_TRUE(player.isSounding()) << "the sting";
    EXPECT_FALSE(voice.isSounding()) << "the line ends as the sting comes";
    b.world.StepSeconds(4.5f);
    EXPECT_EQ(b.ai().currentState, State::Patrol) << "the capture played out";
    test::Get<VoiceSpeaker>(b.world, "Morvane").SpeakPlayerDetected();
    b.world.StepFrames(2);
    EXPECT_TRUE(voice.isSounding()) << "its voice is back for the next time it sees the player";
}

TEST(BuildingSound, TheFinaleOwnsTheMusicASearchEndingDuringItBringsNoneBack) {
    Building b;
    engine::MixCapture* mix = b.audio().ListenToMix();
    ASSERT_NE(mix, nullptr);
    b.HearOnly(AudioChannel::Music);
    test::Get<engine::CutscenePlayer>(b.world, "Cutscenes/Finale").Play();
    b.world.StepSeconds(2);
    // Morvane gives up a search now: its tree fades the music in, as on its rounds.
    b.fader().Play();
    mix->Mark();
    b.world.StepSeconds(4.5f);
    EXPECT_LT(mix->SinceMark().Peak(), 1e-4f) << "the daylight, the doors, and no music";
}

}  // namespace
