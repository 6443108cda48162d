/*
 * Checks when enemy and player voice lines may sound and that footsteps never wait for one
 * another. The speakers run in a headless world with real sound files, and the number of starts is
 * read back from the captured log, while footsteps are judged by the audio system's count of
 * active voices. Scenes are set up first, then started, and from there time moves only when a test
 * steps it.
 */
#include <gtest/gtest.h>

#include "enemy/foot_steps.h"
#include "enemy/player_voice_speaker.h"
#include "enemy/voice_speaker.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/testing/headless_world.h"

namespace {

using engine::testing::HeadlessWorld;

// A clip that fails to load is reported here with the loader's message, but the test runs on with
// a null pointer, so look at this failure first when later ones follow.
std::shared_ptr<engine::AudioClip> Clip(engine::World& w, const char* file) {
    std::string error;
    auto c = engine::AudioClip::LoadFile(w.assetsDir() + "/sounds/" + file, error);
    EXPECT_TRUE(c) << error;
    return c;
}

// The clip lengths matter to the step times used below: a wait of 5 or 6 seconds outlasts either
// line but not the ten-second cool-down.
struct Voice {
    HeadlessWorld world;
    engine::LogCapture log;
    VoiceSpeaker* voice = nullptr;
    Voice() {
        engine::GameObject& go = world.SpawnObject("Morvane");
        world.AddTo<engine::AudioSource>(go, [](engine::AudioSource& a) { a.playOnAwake = false; });
        voice = &world.AddTo<VoiceSpeaker>(go, [&](VoiceSpeaker& v) {
            v.playerNearbyClips = {Clip(world, "voice_nearby_class.ogg")};      // about 4.6 s
            v.playerDetectedClips = {Clip(world, "voice_detected_there.ogg")};  // about 3.1 s
        });
        world.StartScene();
    }
    // Counts the starts logged so far, not the lines now sounding. The closing quote is part of
    // the search, so a clip whose name merely begins the same way is not counted.
    int Lines(const char* clip) { return log.Count(std::string("sound '") + clip + "'"); }
};

TEST(VoiceSpeaker, NearbyLinesWaitTenSecondsFromTheirStart) {
    Voice v;
    v.voice->SpeakPlayerNearby();
    v.voice->SpeakPlayerNearby();
    EXPECT_EQ(v.Lines("voice_nearby_class"), 1);
    EXPECT_FALSE(v.voice->_canSpeak);
    v.world.StepSeconds(6);  // the line is over, the cool-down is not
    v.voice->SpeakPlayerNearby();
    EXPECT_EQ(v.Lines("voice_nearby_class"), 1);
    // 6 + 4.1 = 10.1 seconds since the line began, just past the cool-down. Counted from the
    // line's end, at about 4.6 s, it would still be running.
    v.world.StepSeconds(4.1f);
    EXPECT_TRUE(v.voice->_canSpeak);
    v.voice->SpeakPlayerNearby();
    EXPECT_EQ(v.Lines("voice_nearby_class"), 2);
}

TEST(VoiceSpeaker, NeverTalksOverItself) {
    Voice v;
    v.voice->SpeakPlayerDetected();
    v.voice->SpeakPlayerNearby();  // the detected line still plays
    v.voice->SpeakPlayerDetected();
    EXPECT_EQ(v.Lines("voice_nearby_class"), 0);
    EXPECT_EQ(v.Lines("voice_detected_there"), 1);
    EXPECT_TRUE(v.voice->_canSpeak);  // no cool-down was started
    v.voice->StopSpeaking();
    v.voice->SpeakPlayerNearby();  // stopped at once: it may speak again
    EXPECT_EQ(v.Lines("voice_nearby_class"), 1);
}

TEST(VoiceSpeaker, ADetectedLineDuringTheCooldownSilencesNearbyLinesForGood) {
    Voice v;
    v.voice->SpeakPlayerNearby();
    v.world.StepSeconds(5);
    v.voice->SpeakPlayerDetected();
    EXPECT_EQ(v.Lines("voice_detected_there"), 1);
    // 25 seconds after the nearby line, well past its ten, the flag is still down: the detected
    // line ended the wait that would have raised it.
    v.world.StepSeconds(20);
    EXPECT_FALSE(v.voice->_canSpeak);
    v.voice->SpeakPlayerNearby();
    EXPECT_EQ(v.Lines("voice_nearby_class"), 1);
}

TEST(VoiceSpeaker, TheCooldownStandsStillWithTime) {
    Voice v;
    v.voice->SpeakPlayerNearby();
    engine::Time::SetTimeScale(0);
    v.world.StepSeconds(15);
    EXPECT_FALSE(v.voice->_canSpeak);
}

TEST(PlayerVoiceSpeaker, SpeaksOnlyTheFirstTime) {
    HeadlessWorld world;
    engine::LogCapture log;
    engine::GameObject& go = world.SpawnObject("Player");
    world.AddTo<engine::AudioSource>(go, [](engine::AudioSource& a) { a.playOnAwake = false; });
    auto& me = world.AddTo<PlayerVoiceSpeaker>(
        go, [&](PlayerVoiceSpeaker& p) { p.voiceLines = {Clip(world, "player_where.ogg")}; });
    world.StartScene();
    me.Speak();
    world.StepSeconds(5);
    me.Speak();
    EXPECT_EQ(log.Count("sound 'player_where'"), 1);
    EXPECT_TRUE(me.hasSpoken());
}

TEST(FootSteps, EveryStepPlaysAndStepsMayOverlap) {
    HeadlessWorld world;
    engine::GameObject& go = world.SpawnObject("Feet");
    auto& source =
        world.AddTo<engine::AudioSource>(go, [](engine::AudioSource& a) { a.playOnAwake = false; });
    auto& feet = world.AddTo<FootSteps>(go, [&](FootSteps& f) {
        f.footStepClips = {Clip(world, "footstep_1.ogg"), Clip(world, "footstep_2.ogg")};
        f.audioSource = &source;
    });
    world.StartScene();
    auto& system = world.GetFacility<engine::AudioSystem>();
    int before = system.activeVoiceCount();
    // No time is stepped between the calls, so no voice can finish before the count. With two
    // clips for three steps, at least one clip overlaps itself.
    feet.PlayFootStep();
    feet.PlayFootStep();
    feet.PlayFootStep();
    EXPECT_EQ(system.activeVoiceCount(), before + 3);
}

}  // namespace
