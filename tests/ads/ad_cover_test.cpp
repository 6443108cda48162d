// A full-screen ad over the real game scene: while it is up the game is held as a phone holds an
// app behind the ad's activity (Morvane, cutscenes, sound, the player's input), and when it
// closes everything goes on from where it was: the time scale, the pause screen, an open note.
#include <gtest/gtest.h>

#include <memory>

#include "ads_fixture.h"
#include "enemy/enemy_ai.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/mix_capture.h"
#include "platform/navigation/nav_agent.h"
#include "platform/player/first_person_controller.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "support/game_scene.h"
#include "support/test_clips.h"

namespace {

using engine::AdFormat;
using engine::KeyCode;

constexpr float kSilent = 1e-4f;
constexpr float kSounding = 0.05f;
constexpr float kFrame = engine::testing::HeadlessWorld::kFrame;
const std::string kUnit = "00000000000000a1";

using test::Beep;

// The game scene, awake and in the player's hands, with the simulated network holding a ready ad
// of every full-screen format, and a radio in the player's room for one-shots.
struct AdOverGame : test::GameScene {
    engine::SimulatedAdNetwork& network = world.GetFacility<engine::SimulatedAdNetwork>();
    engine::AudioSystem& audio = world.GetFacility<engine::AudioSystem>();
    engine::AudioSource* radio = nullptr;

    AdOverGame() {
        engine::AdNetworkConfig& c = network.config();
        c.initializeLatency = 0.1f;
        c.loadLatency = 0.2f;
        c.testAdDuration = 0;  // up until closed
        network.SetSdkKey(test::kSdkKey);
        network.InitializeSdk();
        network.LoadInterstitial(kUnit);
        network.LoadRewardedAd(kUnit);
        network.LoadRewardedInterstitialAd(kUnit);
        WakeUp();
        radio = &world.AddTo<engine::AudioSource>(world.SpawnObject("Radio"), [](auto& a) {
            a.playOnAwake = false;
            a.spatialBlend = 0;
        });
    }
    void Show(AdFormat format) {
        switch (format) {
            case AdFormat::Interstitial:
                network.ShowInterstitial(kUnit, "", "");
                break;
            case AdFormat::Rewarded:
                network.ShowRewardedAd(kUnit, "", "");
                break;
            default:
                network.ShowRewardedInterstitialAd(kUnit, "", "");
                break;
        }
        ASSERT_TRUE(network.shownAd());
    }
    // The peak of the mix over `seconds` (negative when there is no loopback mix to hear).
    float Listen(float seconds) {
        engine::MixCapture* mix = audio.ListenToMix();
        if (mix) mix->Mark();
        world.StepSeconds(seconds);
        return mix ? mix->SinceMark().Peak() : -1;
    }
};

TEST(AdOverGame, EveryFullScreenFormatHoldsTheGameAndItGoesOnFromWhereItWas) {
    for (AdFormat format :
         {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::RewardedInterstitial}) {
        SCOPED_TRACE(engine::AdFormatName(format));
        AdOverGame s;
        engine::Transform& morvane = s.Find("Morvane").transform();
        auto& agent = test::Get<engine::NavAgent>(s.world, "Morvane");
        auto& apparition = test::Get<engine::CutscenePlayer>(s.world, "Cutscenes/Morvane 1");
        apparition.Play();
        s.radio->PlayOneShot(Beep(1.0f));
        s.world.StepSeconds(0.3f);
        ASSERT_GT(glm::length(agent.velocity()), 0.1f) << "Morvane walks his rounds";

        const engine::Vector3 morvaneAt = morvane.position(), playerAt = s.player().position();
        const engine::Quaternion playerFacing = s.player().rotation();
        const float cutsceneAt = apparition.time();
        const double gameTime = s.world.time().time;
        s.Show(format);
        // Under the ad the player walks, looks round, uses and drops: none of it reaches the game.
        s.world.input().SetMoveAxis({0, 1});
        for (int i = 0; i < 30; ++i) {
            s.world.input().AddLookDelta({4, 1});
            s.world.Press(i % 2 ? KeyCode::Mouse0 : KeyCode::C);
            s.world.StepFrame();
        }
        const float heard = s.Listen(1.5f);
        EXPECT_EQ(morvane.position(), morvaneAt);
        EXPECT_EQ(apparition.time(), cutsceneAt);
        EXPECT_TRUE(apparition.isPlaying());
        EXPECT_EQ(s.world.time().time, gameTime);
        EXPECT_EQ(s.player().position(), playerAt);
        EXPECT_EQ(s.player().rotation(), playerFacing);
        EXPECT_TRUE(s.radio->isSounding()) << "the one-shot is held, not played out";
        EXPECT_TRUE(s.audio.suspended());
        if (heard >= 0) {
            EXPECT_LT(heard, kSilent);
        }
        EXPECT_FALSE(s.game().IsPaused());

        s.world.input().SetMoveAxis({0, 0});  // the player let go before the ad closed
        s.network.CloseShownAd();
        s.world.StepFrame();
        EXPECT_EQ(engine::Time::timeScale(), 1);
        EXPECT_NEAR(s.world.time().time - gameTime, kFrame, 1e-5) << "one frame on";
        EXPECT_NEAR(apparition.time() - cutsceneAt, kFrame, 1e-5);
        EXPECT_EQ(s.player().rotation(), playerFacing);
        EXPECT_EQ(s.Find("Player").tag(), "Player");
        EXPECT_FALSE(s.game().IsPaused());
        const float after = s.Listen(0.4f);
        if (after >= 0) {
            EXPECT_GT(after, kSounding);
        }
        EXPECT_TRUE(s.radio->isSounding()) << "0.7 s of it were left";
        EXPECT_GT(glm::distance(morvane.position(), morvaneAt), 0.1f) << "Morvane walks on";
        s.world.StepSeconds(0.9f);
        EXPECT_FALSE(s.radio->isSounding());
        EXPECT_FALSE(apparition.isPlaying()) << "the apparition ran out its 1.6 s";
    }
}

// An ad that comes over the pause screen or over an open note leaves it as it was: the game is
// held on top of its own hold, and its closing gives back nothing the game had held.
TEST(AdOverGame, ThePauseScreenAndAnOpenNoteAreAsTheyWereWhenTheAdCloses) {
    enum class Under { PauseScreen, Note };
    for (Under under : {Under::PauseScreen, Under::Note}) {
        SCOPED_TRACE(under == Under::Note ? "note" : "pause screen");
        AdOverGame s;
        auto& apparition = test::Get<engine::CutscenePlayer>(s.world, "Cutscenes/Morvane 1");
        s.radio->PlayOneShot(Beep(1.0f));
        s.world.StepSeconds(0.3f);
        auto& pauseScreen = test::Get<engine::Canvas>(s.world, "Pause Screen");
        auto& notes = test::Get<engine::Canvas>(s.world, "Notes Screen");
        if (under == Under::PauseScreen) {
            s.world.Press(KeyCode::Escape);
            s.world.StepFrame();
            ASSERT_TRUE(s.game().IsPaused());
        } else {
            s.LookAndUse({-17.6f, 0.9f, -13.6f}, "Notes/Note Day One", "Open");
            ASSERT_TRUE(notes.enabled());
        }
        apparition.Play();  // a cutscene started while the game stands (time scale 0)
        s.world.StepFrame();
        const bool cursorVisible = engine::Cursor::visible();
        const engine::CursorLockMode lock = engine::Cursor::lockState();

        s.Show(AdFormat::Interstitial);
        s.world.StepSeconds(1);
        s.network.CloseShownAd();
        s.world.StepFrames(2);
        EXPECT_FALSE(s.network.shownAd());
        EXPECT_EQ(engine::Time::timeScale(), 0);
        EXPECT_EQ(apparition.time(), 0);
        EXPECT_EQ(engine::Cursor::visible(), cursorVisible);
        EXPECT_EQ(engine::Cursor::lockState(), lock);
        EXPECT_FALSE(s.Find("Player").GetComponent<engine::FirstPersonController>()->enabled());
        EXPECT_EQ(pauseScreen.enabled(), under == Under::PauseScreen);
        EXPECT_EQ(notes.enabled(), under == Under::Note);
        EXPECT_EQ(s.game().IsPaused(), under == Under::PauseScreen);
        EXPECT_EQ(s.game()._cantPause, under == Under::Note);
        const float heard = s.Listen(0.3f);
        if (under == Under::PauseScreen) {
            // The pause screen holds the one-shot still: the ad's closing gave back only its own.
            EXPECT_TRUE(s.audio.paused());
            EXPECT_TRUE(s.radio->isSounding());
            if (heard >= 0) {
                EXPECT_LT(heard, kSilent);
            }
            test::Get<engine::Button>(s.world, "Pause Screen/Resume Button").Press();
        } else {
            // Under a note sounds go on, and they went on again once the ad had closed.
            if (heard >= 0) {
                EXPECT_GT(heard, kSounding);
            }
            test::Get<engine::Button>(s.world, "Notes Screen/Close Button").Press();
        }
        EXPECT_EQ(engine::Time::timeScale(), 1);
        s.world.StepSeconds(0.8f);
        EXPECT_FALSE(s.radio->isSounding()) << "the rest of it played once the game went on";
    }
}

// Escape, and a phone's back key, which arrives as Escape, closes the ad like its close button,
// and the game does not take it as a pause press as well.
TEST(AdOverGame, EscapeClosesTheAdAndDoesNotPauseTheGame) {
    AdOverGame s;
    int owner = 0, hidden = 0;
    s.network.interstitial.hidden.Add(&owner, [&](auto&, auto&) { ++hidden; });
    s.Show(AdFormat::Interstitial);
    s.world.StepSeconds(0.5f);
    s.world.Press(KeyCode::Escape);
    s.world.StepFrame();
    EXPECT_FALSE(s.network.shownAd());
    s.world.StepFrames(3);
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(s.game().IsPaused());
    EXPECT_FALSE(test::Get<engine::Canvas>(s.world, "Pause Screen").enabled());
    EXPECT_EQ(engine::Time::timeScale(), 1);
    // The next Escape is the game's again.
    s.world.Press(KeyCode::Escape);
    s.world.StepFrame();
    EXPECT_TRUE(s.game().IsPaused());
}

}  // namespace
