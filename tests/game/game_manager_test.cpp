/*
 * Exercises the game manager on a small scene: how it starts, pauses, counts days, quits, picks a
 * random cutscene and reacts when the app loses focus. Each test builds its own Spine, sets up
 * objects and values, and calls StartScene before it checks anything. The fixture's flag picks
 * between an instant start and the wake-up cutscene, which blocks pausing, so the pause tests need
 * the instant one. Pausing acts on state shared by the whole game (time scale, cursor, audio
 * system), so both the way in and the way out are checked. Scene loads are only requested by the
 * manager and show in the scene history after the next frame.
 */
#include <gtest/gtest.h>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/mix_capture.h"
#include "platform/core/log.h"
#include "platform/render/lightmapper.h"
#include "spine_fixture.h"
#include "support/test_clips.h"

namespace {

using engine::CursorLockMode;
using test::Spine;

TEST(GameManagerStart, RefreshesLightsHidesCursorPlaysWakeUpAndParksThePlayer) {
    Spine s;
    s.world.StartScene();
    EXPECT_EQ(engine::Lightmapper::Get().requestCount(), 1u);
    EXPECT_FALSE(engine::Cursor::visible());
    EXPECT_EQ(engine::Cursor::lockState(), CursorLockMode::Locked);
    EXPECT_TRUE(s.wakeUp.isPlaying());
    // The block lasts as long as the cutscene has the player, so a pause cannot hand control back
    // in the middle of it.
    EXPECT_TRUE(s.gm->_cantPause);
    // Teleported with control off.
    EXPECT_EQ(s.player.tag(), "Untagged");
    EXPECT_FALSE(s.controller().enabled());
    EXPECT_FALSE(s.look().enabled());
    EXPECT_NEAR(glm::distance(s.player.transform().position(), s.spawn.transform().position()), 0,
                1e-4);
}

TEST(GameManagerStart, InstantStartLeavesThePlayerInControlWhereTheSceneHasThem) {
    Spine s(/*instantStart=*/true);
    s.world.StartScene();
    EXPECT_EQ(engine::Lightmapper::Get().requestCount(), 1u);
    EXPECT_FALSE(s.wakeUp.isPlaying());
    EXPECT_FALSE(s.gm->_cantPause);
    EXPECT_EQ(s.player.tag(), "Player");
    EXPECT_TRUE(s.controller().enabled());
    // x stays at 3, the player's own place in the scene: an instant start skips the teleport to
    // the spawn point.
    EXPECT_NEAR(s.player.transform().position().x, 3, 1e-4);
    s.gm->PauseResumeGame();  // pausing works from the first frame
    EXPECT_TRUE(s.gm->IsPaused());
}

TEST(GameManagerPause, TogglesCanvasControlCursorAudioAndTimeScale) {
    Spine s(true);
    std::string error;
    auto clip = engine::AudioClip::LoadFile(s.world.assetsDir() + "/sounds/lamp_buzz.ogg", error);
    ASSERT_TRUE(clip) << error;
    // Looping keeps the two sources from running out by themselves, so a change in their state can
    // only come from a pause or a resume.
    auto looping = [&](engine::AudioSource& a) {
        a.clip = clip;
        a.loop = true;
    };
    auto& music = s.world.AddTo<engine::AudioSource>(s.world.SpawnObject("Music"), looping);
    auto& pausedBefore = s.world.AddTo<engine::AudioSource>(s.world.SpawnObject("Radio"), looping);
    s.world.StartScene();
    ASSERT_TRUE(music.isPlaying());
    // Paused by hand before the game pauses, to tell a resume of every source from a resume of
    // just those the pause screen had stopped.
    pausedBefore.Pause();

    s.gm->PauseResumeGame();
    EXPECT_TRUE(s.gm->IsPaused());
    EXPECT_TRUE(s.pauseCanvas.enabled());
    EXPECT_FALSE(s.controller().enabled());
    EXPECT_FALSE(s.look().enabled());
    EXPECT_EQ(s.player.tag(), "Untagged");
    EXPECT_TRUE(engine::Cursor::visible());
    EXPECT_EQ(engine::Cursor::lockState(), CursorLockMode::None);
    EXPECT_TRUE(music.isPaused());
    EXPECT_TRUE(pausedBefore.isPaused());
    EXPECT_EQ(engine::Time::timeScale(), 0);

    // The same call toggles back, and has to undo each change made above, down to the player's
    // tag.
    s.gm->PauseResumeGame();
    EXPECT_FALSE(s.gm->IsPaused());
    EXPECT_FALSE(s.pauseCanvas.enabled());
    EXPECT_TRUE(s.controller().enabled());
    EXPECT_EQ(s.player.tag(), "Player");
    EXPECT_FALSE(engine::Cursor::visible());
    EXPECT_EQ(engine::Cursor::lockState(), CursorLockMode::Locked);
    EXPECT_TRUE(music.isPlaying());
    EXPECT_TRUE(pausedBefore.isPlaying());  // every source is resumed, this one too
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

using test::Beep;

// The sounds the game plays as one-shots (doors, landings, beeps, voices, steps) wait through
// the pause screen with everything else and go on with what they had left: the pause input
// of the interaction loop pauses, the pause screen's resume control calls PauseResumeGame.
TEST(GameManagerPause, OneShotsAreHeldThroughThePauseScreenAndGoOnAfter) {
    Spine s(true);
    // With spatialBlend at 0 the beep's loudness does not depend on where the listener stands, so
    // the peak limits below hold anywhere in the scene.
    auto& door = s.world.AddTo<engine::AudioSource>(s.world.SpawnObject("Door"), [](auto& a) {
        a.playOnAwake = false;
        a.spatialBlend = 0;
    });
    s.world.StartScene();
    engine::AudioSystem& audio = s.world.GetFacility<engine::AudioSystem>();
    // The capture can be null, so the checks of what is heard are guarded, while those on
    // isSounding run in either case.
    engine::MixCapture* mix = audio.ListenToMix();
    door.PlayOneShot(Beep(1.0f));
    s.world.StepSeconds(0.4f);
    ASSERT_TRUE(door.isSounding());

    s.world.Press(engine::KeyCode::Escape);
    s.world.StepFrame();
    ASSERT_TRUE(s.gm->IsPaused());
    // Marked after the pausing frame, so the part of the beep that was heard before the pause does
    // not count towards the peak.
    if (mix) mix->Mark();
    // Longer than the 0.6 s the beep has left, so a beep that went on silently would have ended by
    // now.
    s.world.StepSeconds(2);
    EXPECT_TRUE(door.isSounding()) << "held, not played out";
    if (mix) {
        EXPECT_LT(mix->SinceMark().Peak(), 1e-4f) << "and not heard";
    }

    s.gm->PauseResumeGame();
    ASSERT_FALSE(s.gm->IsPaused());
    if (mix) mix->Mark();
    // Of the 0.6 s left this plays 0.45 s, leaving about 0.15 s; the 0.3 s stepped further down
    // then runs past the end.
    s.world.StepSeconds(0.45f);
    EXPECT_TRUE(door.isSounding()) << "0.6 s were left at the pause";
    if (mix) {
        EXPECT_GT(mix->SinceMark().Peak(), 0.05f);
    }
    s.world.StepSeconds(0.3f);
    EXPECT_FALSE(door.isSounding());
}

// The pause is held by the audio system, not by single sources, so quitting without a resume has
// to lift it or the next scene would start silent.
TEST(GameManagerPause, LeavingFromThePauseScreenLetsTheMenusSoundsPlay) {
    Spine s(true);
    s.world.StartScene();
    engine::AudioSystem& audio = s.world.GetFacility<engine::AudioSystem>();
    s.gm->PauseResumeGame();
    EXPECT_TRUE(audio.paused());
    s.gm->QuitToMainMenu();
    s.world.StepFrame();
    ASSERT_EQ(s.world.scenes().history.size(), 1u);
    EXPECT_FALSE(audio.paused());
}

TEST(GameManagerPause, RefusedWhilePausingIsBlocked) {
    Spine s(true);
    s.world.StartScene();
    // True blocks and false allows, the reverse of what the method's name suggests.
    s.gm->SetPausableState(true);
    EXPECT_TRUE(s.gm->_cantPause);  // the argument is the blocking flag itself
    s.gm->PauseResumeGame();
    EXPECT_FALSE(s.gm->IsPaused());
    EXPECT_FALSE(s.pauseCanvas.enabled());
    EXPECT_TRUE(s.controller().enabled());
    EXPECT_FALSE(engine::Cursor::visible());
    EXPECT_EQ(engine::Time::timeScale(), 1);
    // The refused call left nothing half changed: once the block is lifted, one call pauses as
    // usual.
    s.gm->SetPausableState(false);
    s.gm->PauseResumeGame();
    EXPECT_TRUE(s.gm->IsPaused());
}

TEST(GameManagerDays, CountDownLabelAndGameOver) {
    Spine s(true);
    s.days.SetText("3 days remaining");
    s.days.SetColor(engine::Color::White());
    s.world.StartScene();
    struct Step {
        std::string text;
        engine::Color colour;
        bool leaves;
    };
    // Four updates take the count from 3 to 2, 1, 0 and -1. GameOver is called after each one and
    // asks for a scene load only from 0 down, and the text stays "Game Over" below zero.
    const std::vector<Step> steps = {{"2 days remaining", engine::Color::White(), false},
                                     {"Last Day", engine::Color::White(), false},
                                     {"Game Over", engine::Color::Red(), true},
                                     {"Game Over", engine::Color::Red(), true}};
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE("call " + std::to_string(i + 1));
        // Drops the load requested in the step before; otherwise the third step's request would
        // still be there and the fourth would pass without making its own. No frame is stepped
        // here, so no load is carried out.
        s.world.scenes().pending.reset();
        s.gm->UpdateRemainingDays();
        EXPECT_EQ(s.days.text, steps[i].text);
        EXPECT_EQ(s.days.color, steps[i].colour);
        s.gm->GameOver();
        EXPECT_EQ(s.world.scenes().pending != nullptr, steps[i].leaves);
    }
    EXPECT_EQ(s.gm->days, -1);
}

TEST(GameManagerDays, OtherStartingCountsWriteTheirNumber) {
    Spine s(true);
    // Set before the scene starts, and one update takes 6 to 5: the text comes from the count, not
    // from a fixed list.
    s.gm->days = 6;
    s.world.StartScene();
    s.gm->UpdateRemainingDays();
    EXPECT_EQ(s.days.text, "5 days remaining");
}

TEST(GameManagerQuit, FromPauseRestoresTimeAndCursorAndLoadsTheMenu) {
    Spine s(true);
    s.world.StartScene();
    s.gm->PauseResumeGame();
    s.gm->QuitToMainMenu();
    // Checked before a frame is stepped: the quit itself restores time and cursor, without waiting
    // for the menu to load.
    EXPECT_EQ(engine::Time::timeScale(), 1);
    EXPECT_TRUE(engine::Cursor::visible());
    EXPECT_EQ(engine::Cursor::lockState(), CursorLockMode::None);
    s.world.StepFrame();
    ASSERT_EQ(s.world.scenes().history.size(), 1u);
    EXPECT_EQ(s.world.scenes().history[0].buildIndex, 0);
}

TEST(GameManagerMorvane, PlaysTheCutsceneTheSharedGeneratorDraws) {
    Spine s(true);
    std::vector<engine::CutscenePlayer*> cutscenes;
    for (int i = 0; i < 3; ++i) {
        cutscenes.push_back(&s.world.Spawn<engine::CutscenePlayer>(
            "Morvane " + std::to_string(i),
            [](engine::CutscenePlayer& c) { c.timeline.duration = 1; }));
        s.gm->morvaneCutscenes.push_back(cutscenes.back());
    }
    s.world.StartScene();
    // Seeded after the scene has started, so draws made during the start cannot shift the
    // sequence. The twin has the same seed and gives the same numbers as long as PlayMorvaneScene
    // draws exactly once per call with the same range.
    s.world.random().Seed(42);
    engine::RandomGenerator twin(42);
    std::vector<int> counts(3, 0);
    for (int call = 0; call < 30; ++call) {
        // No frames pass between calls, so the last cutscene would still be playing and a second
        // one would show up in the check below.
        for (auto* c : cutscenes) c->Stop();
        // The upper bound is exclusive: the draw is 0, 1 or 2, an index into the list.
        int expected = twin.Range(0, 3);
        s.gm->PlayMorvaneScene();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(cutscenes[i]->isPlaying(), i == expected);
        counts[expected]++;
    }
    for (int c : counts) EXPECT_GT(c, 0);  // every cutscene can come up
}

TEST(GameManagerMorvane, WithNoCutscenesNothingHappens) {
    Spine s(true);
    s.world.StartScene();
    // A copy of the generator's state; if the next numbers of both are equal, the call in between
    // drew nothing.
    engine::RandomGenerator before = s.world.random();
    s.gm->PlayMorvaneScene();
    EXPECT_EQ(s.world.random().NextU32(), before.NextU32());  // no draw either
}

}  // namespace

// Going to the background (or losing the focus) holds the game and its sounds while away and
// brings the player back to the pause screen, where pausing is allowed; during the wake-up
// cutscene, where it is not, the game is only held and goes on where it was.
TEST(GameManagerAppAway, HoldsTheGameAndComesBackToThePauseScreenWherePausingIsAllowed) {
    struct Case {
        const char* what;
        bool instantStart;  // false: the wake-up cutscene plays and pausing is blocked
        // Holds from the frame the focus is lost, not only on the return: the pause screen is
        // already up while the app is away.
        bool pausedOnReturn;
    };
    const Case cases[] = {{"in play", true, true}, {"in the wake-up cutscene", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Spine s(c.instantStart);
        auto& door = s.world.AddTo<engine::AudioSource>(s.world.SpawnObject("Door"), [](auto& a) {
            a.playOnAwake = false;
            a.spatialBlend = 0;
        });
        s.world.StartScene();
        engine::MixCapture* mix = s.world.GetFacility<engine::AudioSystem>().ListenToMix();
        door.PlayOneShot(Beep(1.0f));
        s.world.StepSeconds(0.2f);
        ASSERT_TRUE(door.isSounding());

        // The focus change is only queued and takes effect in the next frame.
        s.world.input().QueueAppFocus(false);
        s.world.StepFrame();
        EXPECT_EQ(s.gm->IsPaused(), c.pausedOnReturn);
        EXPECT_EQ(s.pauseCanvas.enabled(), c.pausedOnReturn);
        // Read after the frame that lost the focus, so the two seconds away are compared with the
        // moment the cutscene was held.
        const float wakeUpTime = s.wakeUp.time();
        s.world.StepFrame();  // the sound fades out
        if (mix) mix->Mark();
        // The beep has about 0.8 s left, so it would end within these 2 s if it were not held.
        s.world.StepSeconds(2);
        EXPECT_TRUE(door.isSounding()) << "held, not played out";
        if (mix) {
            EXPECT_LT(mix->SinceMark().Peak(), 1e-4f) << "and not heard";
        }
        EXPECT_FLOAT_EQ(s.wakeUp.time(), wakeUpTime) << "cutscenes wait too";

        s.world.input().QueueAppFocus(true);
        s.world.StepSeconds(0.2f);
        EXPECT_EQ(s.gm->IsPaused(), c.pausedOnReturn);
        EXPECT_EQ(s.pauseCanvas.enabled(), c.pausedOnReturn);
        // True in both cases for different reasons: in play the beep is held by the pause screen,
        // in the cutscene it runs again with enough of its second left.
        EXPECT_EQ(door.isSounding(), true);
        if (mix) mix->Mark();
        s.world.StepSeconds(0.2f);
        if (mix) {
            // Back in play the beep goes on at once; on the pause screen it waits for Resume.
            EXPECT_EQ(mix->SinceMark().Peak() > 0.05f, !c.pausedOnReturn);
        }
    }
}
