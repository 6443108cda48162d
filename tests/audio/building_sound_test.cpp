// The building as the player hears it, in the real game scene: the music bed gives way while
// Morvane runs at the player and comes back once it has given up the search.
#include <gtest/gtest.h>

#include <functional>

#include "audio/music_fader.h"
#include "enemy/enemy_ai.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/sound_sheet.h"
#include "platform/navigation/nav_agent.h"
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
    // Runs frames until `done` holds or `seconds` pass; the seconds it took.
    float StepUntil(const std::function<bool()>& done, float seconds) {
        float t = 0;
        while (!done() && t < seconds) {
            world.StepFrame();
            t += engine::testing::HeadlessWorld::kFrame;
        }
        return t;
    }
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

}  // namespace
