// The sightings of Morvane in the real game scene: crossing the trigger zones on the way out of
// the cell block shows one apparition, not one per zone, and after a rest the zones show the next.
#include "game/apparition_gate.h"

#include <gtest/gtest.h>

#include "platform/cutscene/cutscene_player.h"
#include "support/game_scene.h"

namespace {

using engine::Vector3;

struct Sightings : test::GameScene {
    Sightings() {
        WakeUp();
        Find("Morvane").SetActive(false);  // its rounds pass here; a capture is not what is tested
    }
    // Walks the player through the points, `seconds` at each, and counts the sightings that
    // start meanwhile (a sighting begun again over itself counts too).
    int CrossCounting(std::initializer_list<Vector3> points, float seconds) {
        engine::CutscenePlayer* players[] = {
            &test::Get<engine::CutscenePlayer>(world, "Cutscenes/Morvane 1"),
            &test::Get<engine::CutscenePlayer>(world, "Cutscenes/Morvane 2")};
        bool was[2] = {players[0]->isPlaying(), players[1]->isPlaying()};
        float last[2] = {players[0]->time(), players[1]->time()};
        int started = 0;
        for (Vector3 at : points) {
            player().SetPosition(at);
            StepUntil(
                [&] {
                    for (int i = 0; i < 2; ++i) {
                        const bool now = players[i]->isPlaying();
                        if (now && (!was[i] || players[i]->time() < last[i])) ++started;
                        was[i] = now;
                        last[i] = players[i]->time();
                    }
                    return false;
                },
                seconds);
        }
        return started;
    }
};

// In the cell corridor's zone, then the main corridor's, then back between them.
const Vector3 kCellCorridorZone{-5, 0.9f, -9.2f};
const Vector3 kCorridorZone{-12, 0.9f, -6};
const Vector3 kBetween{-8, 0.9f, -6};

TEST(Sightings, TwoZonesCrossedInAFewSecondsShowOneSighting) {
    Sightings s;
    EXPECT_EQ(s.CrossCounting({kCellCorridorZone, kBetween, kCorridorZone, kBetween}, 1.0f), 1)
        << "one shriek on the way out of the cell block";
}

TEST(Sightings, AfterTheRestTheZonesShowTheNextSighting) {
    Sightings s;
    auto& gate = test::Get<ApparitionGate>(s.world, "Apparition Triggers");
    ASSERT_EQ(s.CrossCounting({kCellCorridorZone, kBetween}, 1.0f), 1);
    EXPECT_FALSE(gate.open());
    // Paused, the game's clock stands still and so does the rest.
    s.world.time().timeScale = 0;
    s.world.StepSeconds(gate.rest + 1);
    s.world.time().timeScale = 1;
    EXPECT_EQ(s.CrossCounting({kCorridorZone, kBetween}, 1.0f), 0) << "still resting";
    s.world.StepSeconds(gate.rest);
    EXPECT_TRUE(gate.open());
    EXPECT_EQ(s.CrossCounting({kCorridorZone, kBetween}, 1.0f), 1) << "rested: the next one";
}

}  // namespace
