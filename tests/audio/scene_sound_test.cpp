// The real menu and intro scenes, heard through the loopback mix: the title screen drones from
// its first moment, and each of the intro phone's messages arrives with its chime (silence
// between them, so a chime that plays at the wrong time or not at all shows).
#include <gtest/gtest.h>

#include <string>

#include "platform/audio/audio_system.h"
#include "platform/audio/mix_capture.h"
#include "platform/core/scene_manager.h"
#include "support/scene_fixture.h"

namespace {

constexpr float kHeard = 0.01f;  // peak, as a fraction of full scale

// Loads `scene` (relative to assets/) and starts listening to its mix; null with a failure
// recorded when either cannot be done.
engine::MixCapture* Listen(engine::testing::HeadlessWorld& world, const std::string& scene) {
    std::string error;
    if (!engine::SceneManager::LoadSceneFileNow(world, world.assetsDir() + "/" + scene, -1,
                                                error)) {
        ADD_FAILURE() << scene << ": " << error;
        return nullptr;
    }
    engine::MixCapture* mix = world.GetFacility<engine::AudioSystem>().ListenToMix();
    if (!mix) ADD_FAILURE() << "no loopback mix to listen to";
    return mix;
}

// The peak of the mix over the next `seconds`.
float PeakOver(engine::testing::HeadlessWorld& world, engine::MixCapture& mix, float seconds) {
    mix.Mark();
    world.StepSeconds(seconds);
    return mix.SinceMark().Peak();
}

TEST(SceneSound, TheTitleScreenDronesFromTheStart) {
    engine::testing::HeadlessWorld world;
    engine::MixCapture* mix = Listen(world, "scenes/main_menu.json");
    if (!mix) return;
    // Each second of the first five: the bed never drops out (the menu's first interstitial ad,
    // which holds the game's sound, comes later).
    for (int second = 0; second < 5; ++second)
        EXPECT_GT(PeakOver(world, *mix, 1.0f), kHeard) << "second " << second;
}

TEST(SceneSound, EachIntroMessageArrivesWithItsChime) {
    engine::testing::HeadlessWorld world;
    engine::MixCapture* mix = Listen(world, "scenes/intro.json");
    if (!mix) return;
    // The messages land at 0.8, 2.2 and 3.8 s; each chime has died away within a second.
    struct Window {
        float from, to;
        bool chime;
    };
    const Window windows[] = {{0.0f, 0.7f, false}, {0.8f, 1.2f, true},  {1.7f, 2.1f, false},
                              {2.2f, 2.6f, true},  {3.2f, 3.7f, false}, {3.8f, 4.2f, true},
                              {5.0f, 6.0f, false}};
    float now = 0;
    for (const Window& w : windows) {
        world.StepSeconds(w.from - now);
        const float peak = PeakOver(world, *mix, w.to - w.from);
        now = w.to;
        if (w.chime)
            EXPECT_GT(peak, kHeard) << "a chime from " << w.from << " s";
        else
            EXPECT_LT(peak, kHeard) << "quiet from " << w.from << " s";
    }
}

}  // namespace
