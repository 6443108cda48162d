// Each setting changes what the player gets, at once: the look's scale and direction, the mix of
// each channel, the captions, the touch controls' size and side.
#include <gtest/gtest.h>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/captions.h"
#include "platform/audio/mix_capture.h"
#include "platform/haptics/haptics.h"
#include "platform/settings/apply_player_settings.h"
#include "platform/testing/headless_world.h"
#include "platform/ui/touch_controls.h"
#include "support/test_clips.h"

using engine::AudioChannel;
using engine::AudioSource;
using engine::LookDevice;
using engine::PlayerSettings;
using engine::Vector2;

namespace {

// Checks that ApplyPlayerSettings changes what a running headless world gives out. Each test fills
// a PlayerSettings, applies it and then measures the result: the look delta, the level of the
// captured mix, the caption lines, the touch layout or the pulse count. Look and Rms step the
// world themselves between sending something in and reading it out. SetUp has to turn on the mix
// capture first, because Rms reads its levels from there.
class SettingsEffect : public ::testing::Test {
protected:
    void SetUp() override {
        world.Spawn<engine::AudioListener>("Ears");
        world.StartScene();
        audio = &world.GetFacility<engine::AudioSystem>();
        // A fatal failure here makes gtest skip the test body, so Rms can use the capture without
        // testing it again.
        ASSERT_TRUE(audio->ListenToMix());
    }
    AudioSource& Source(const std::string& name, AudioChannel channel) {
        auto clip = test::Beep(5);
        clip->SetCaption("[" + name + "]", channel);
        auto& source = world.Spawn<AudioSource>(name, [&](AudioSource& s) {
            s.clip = clip;
            // Silent until the test calls Play, so the voice can be measured alone before the
            // effect joins it.
            s.playOnAwake = false;
            s.spatialBlend = 0;
            s.loop = true;
        });
        return source;
    }
    // The steady level: the mixer ramps a gain change over its first few milliseconds.
    float Rms() {
        world.StepFrame();
        // The frame stepped above gives the ramp time to pass; the mark then leaves it out, and
        // the level covers the next 0.2 s alone.
        audio->ListenToMix()->Mark();
        world.StepSeconds(0.2f);
        return audio->ListenToMix()->SinceMark().Rms();
    }
    Vector2 Look(Vector2 degrees, LookDevice device) {
        world.input().AddLookDelta(degrees, device);
        world.StepFrame();
        return world.input().lookDelta();
    }

    engine::testing::HeadlessWorld world;
    engine::AudioSystem* audio = nullptr;
};

}  // namespace

TEST_F(SettingsEffect, SensitivityScalesTheLookOfEachDeviceAndInvertFlipsThePitch) {
    PlayerSettings s;
    s.lookSensitivityTouch = 2;
    s.lookSensitivityMouse = 0.5f;
    ApplyPlayerSettings(world, s);
    EXPECT_EQ(Look({10, 4}, LookDevice::Touch), Vector2(20, 8));
    EXPECT_EQ(Look({10, 4}, LookDevice::Mouse), Vector2(5, 2));
    EXPECT_EQ(Look({10, 4}, LookDevice::Exact), Vector2(10, 4)) << "scripts and the bot";

    s.invertLook = true;
    ApplyPlayerSettings(world, s);
    // Pitch is both scaled and turned over, 4 * 2 = 8 and then -8, while yaw stays at 10 * 2 = 20.
    EXPECT_EQ(Look({10, 4}, LookDevice::Touch), Vector2(20, -8));
    EXPECT_EQ(Look({10, 4}, LookDevice::Exact), Vector2(10, 4));
}

TEST_F(SettingsEffect, VolumesScaleTheMixOfTheirChannel) {
    AudioSource& voice = Source("voice", AudioChannel::Voice);
    AudioSource& effect = Source("effect", AudioChannel::Effects);
    voice.Play();
    const float voiceAlone = Rms();
    // The later levels are divided by this one, so it must lie clearly above silence.
    ASSERT_GT(voiceAlone, 0.05f);

    PlayerSettings s;
    s.voiceVolume = 0.5f;
    ApplyPlayerSettings(world, s);
    EXPECT_NEAR(Rms() / voiceAlone, 0.5f, 0.05f) << "the voice playing already is halved";

    s.voiceVolume = 0;
    ApplyPlayerSettings(world, s);
    EXPECT_LT(Rms(), 1e-4f);
    effect.Play();
    // The voice is still at 0 and both sources play the same beep, so the effect alone brings the
    // ratio back to 1.
    EXPECT_NEAR(Rms() / voiceAlone, 1, 0.05f) << "effects keep their level";

    s.masterVolume = 0.25f;
    ApplyPlayerSettings(world, s);
    // s carries over from step to step: voice 0, effects untouched and master 0.25 leave a quarter
    // of the lone voice's level.
    EXPECT_NEAR(Rms() / voiceAlone, 0.25f, 0.05f);
    s.effectsVolume = 0;
    ApplyPlayerSettings(world, s);
    EXPECT_LT(Rms(), 1e-4f);

    // A muted sound still has its caption: captions are for players who cannot hear it.
    s.captions = true;
    ApplyPlayerSettings(world, s);
    world.StepFrame();
    EXPECT_EQ(world.GetFacility<engine::Captions>().lines().size(), 2u);
}

TEST_F(SettingsEffect, TouchControlsTakeTheirSizeAndSide) {
    auto& touch = world.GetFacility<engine::TouchControls>();
    touch.SetScreenSize({1280, 720});
    // A copy taken before any setting is applied, as the measure for the enlarged layout; 640 is
    // the middle of the screen.
    const auto normal = touch.layout();
    EXPECT_LT(normal.stick.centre.x, 640);

    PlayerSettings s;
    s.touchControlsSize = 1.5f;
    s.leftHanded = true;
    ApplyPlayerSettings(world, s);
    const auto big = touch.layout();
    EXPECT_FLOAT_EQ(big.stick.radius, normal.stick.radius * 1.5f);
    EXPECT_GT(big.stick.centre.x, 640) << "the stick under the right thumb";
    EXPECT_LT(big.use.centre.x, 640);
    EXPECT_LT(big.lookPad.x + big.lookPad.width, 641);
    EXPECT_GT(big.stickZone.x, 639);
    // Grown by half, each circle must still lie wholly on the screen, its edge as well as its
    // centre.
    for (const auto* c : {&big.stick, &big.use, &big.drop, &big.pause}) {
        EXPECT_GE(c->centre.x - c->radius, 0);
        EXPECT_LE(c->centre.x + c->radius, 1280);
        EXPECT_GE(c->centre.y - c->radius, 0);
        EXPECT_LE(c->centre.y + c->radius, 720);
    }
}

TEST_F(SettingsEffect, VibrationOffPlaysNoPulse) {
    auto& haptics = world.GetFacility<engine::Haptics>();
    haptics.Play(2, 0.3f);
    EXPECT_EQ(haptics.pulseCount(), 1);
    EXPECT_EQ(haptics.lastPulse().strength, 1) << "clamped";

    PlayerSettings s;
    s.haptics = false;
    ApplyPlayerSettings(world, s);
    haptics.Play(0.5f, 0.3f);
    // Still the one pulse from before the setting changed.
    EXPECT_EQ(haptics.pulseCount(), 1);
}
