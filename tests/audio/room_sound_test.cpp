// The building's standing sound through the loopback mix of the real game scene: the room tone
// under everything, the same in every room, and the loops of the lamps and the fan heard where
// they are, falling away to nothing a room or two off.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/mix_capture.h"
#include "support/game_scene.h"

namespace {

using engine::AudioChannel;
using engine::MixLevels;
using engine::Vector3;

constexpr float kSilent = 1e-4f;  // peak: nothing of it reaches the player
constexpr float kHeard = 0.004f;  // RMS: plainly there (-48 dB)

const char* const kRoomTone = "Room Tone";
const std::vector<std::string> kLoops = {
    "Lamps/Corridor Lamp Middle", "Lamps/Corridor Lamp Far East", "Moving Scenery/Ceiling Fan"};

struct Rooms : test::GameScene {
    engine::MixCapture* mix = nullptr;
    Rooms() {
        mix = world.GetFacility<engine::AudioSystem>().ListenToMix();
        // The effects alone, Morvane away (its steps, a capture's sting): the beds and loops are
        // what is measured.
        auto& audio = world.GetFacility<engine::AudioSystem>();
        audio.SetChannelVolume(AudioChannel::Music, 0);
        audio.SetChannelVolume(AudioChannel::Voice, 0);
        Find("Morvane").SetActive(false);
    }
    engine::AudioSource& Source(const std::string& path) {
        return test::Get<engine::AudioSource>(world, path);
    }
    // Only the source at `path` sounds (the others muted, still playing).
    void SoloOf(const std::string& path) {
        for (const std::string& s : kLoops) volumes.emplace(s, Source(s).volume);
        volumes.emplace(kRoomTone, Source(kRoomTone).volume);
        for (auto& [s, v] : volumes) Source(s).volume = s == path ? v : 0;
    }
    MixLevels Over(float seconds) {
        world.StepFrames(2);  // positions and volumes settle
        mix->Mark();
        world.StepSeconds(seconds);
        return mix->SinceMark();
    }
    std::map<std::string, float> volumes;
};

TEST(RoomSound, TheWakeUpHearsTheRoomToneInBothEarsAndNoLampOrFan) {
    Rooms r;
    ASSERT_NE(r.mix, nullptr);
    r.world.StepSeconds(0.3f);
    ASSERT_TRUE(r.Source(kRoomTone).isPlaying()) << "from the first moment";
    const MixLevels wake = r.Over(1.8f);
    EXPECT_GT(wake.Rms(), kHeard) << "the room is never silent";
    EXPECT_NEAR(wake.rms[0] / wake.rms[1], 1.0f, 0.06f) << "evenly in both ears, nothing at one";

    // Without the room tone Cell 1 is silent: no buzz or hum reaches it through the walls.
    r.Source(kRoomTone).volume = 0;
    const MixLevels rest = r.Over(1.0f);
    EXPECT_LT(rest.Peak(), kSilent) << "left " << rest.rms[0] << ", right " << rest.rms[1];
}

TEST(RoomSound, EachLoopIsHeardInItsRoomAndGoneTwoRoomsAway) {
    Rooms r;
    ASSERT_NE(r.mix, nullptr);
    r.WakeUp();
    struct Place {
        const char* name;
        Vector3 at;
    };
    const Place cell1{"Cell 1", {-18, 0.9f, -12.8f}}, cafe{"cafe", {-15, 0.9f, 2}},
        lobby{"lobby", {13, 0.9f, 2}}, underMiddle{"under it", {-4, 0.9f, -6}},
        cellCorridor{"the cell corridor", {-3, 0.9f, -11.5f}},
        underFarEast{"under it", {17, 0.9f, -6}}, byFan{"under the fan", {9, 0.9f, -11}},
        meetingEnd{"the meeting room's far end", {18, 0.9f, -11}},
        corridorWest{"the main corridor's west end", {-15, 0.9f, -6}};
    struct Case {
        std::string loop;
        std::vector<Place> heard, silent;
    };
    const std::vector<Case> cases = {
        {kLoops[0], {underMiddle, cellCorridor}, {cell1, cafe, lobby}},
        {kLoops[1],
         {underFarEast, {"the lobby's north end", {15, 0.9f, -2}}},
         {cell1, corridorWest, {"Office B", {2, 0.9f, 2}}}},
        {kLoops[2], {byFan, meetingEnd}, {cell1, corridorWest, lobby}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.loop);
        r.SoloOf(c.loop);
        ASSERT_TRUE(r.Source(c.loop).isPlaying());
        for (const Place& p : c.heard) {
            r.player().SetPosition(p.at);
            EXPECT_GT(r.Over(0.5f).Rms(), kHeard) << "heard in " << p.name;
        }
        for (const Place& p : c.silent) {
            r.player().SetPosition(p.at);
            EXPECT_LT(r.Over(0.5f).Peak(), kSilent) << "gone in " << p.name;
        }
    }
}

TEST(RoomSound, TheRoomToneIsTheSameInEveryRoomAndUnderTheLoops) {
    Rooms r;
    ASSERT_NE(r.mix, nullptr);
    r.WakeUp();
    r.SoloOf(kRoomTone);
    // Over whole laps of it, so its own slow swell evens out.
    const float lap = r.Source(kRoomTone).clip->length();
    r.player().SetPosition({-18, 0.9f, -12.8f});
    const float cell = r.Over(lap).Rms();
    for (Vector3 at : {Vector3{-4, 0.9f, -6}, Vector3{9, 0.9f, -11}, Vector3{13, 0.9f, 2}}) {
        r.player().SetPosition(at);
        EXPECT_NEAR(r.Over(lap).Rms() / cell, 1.0f, 0.05f) << at.x << ", " << at.z;
    }
    // Under a buzzing lamp the buzz stands over it.
    r.SoloOf(kLoops[0]);
    r.player().SetPosition({-4, 0.9f, -6});
    const float buzz = r.Over(2.0f).Rms();
    EXPECT_GT(buzz, 2 * cell) << "the buzz " << buzz << ", the room " << cell;
}

}  // namespace
