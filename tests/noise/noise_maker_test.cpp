/*
 * Checks a noise that spreads from an emitter as a sensor radius growing frame by frame, until it
 * reaches an object or its timer runs out. NoiseRig builds the world, the sound table and the
 * emitter; a test then places boxes and listeners, starts the scene, triggers the noise and steps
 * frames. Results are read from three places: the sensor's radius, the positions each Listener
 * collected and the captured log. The frame counts assume 60 frames a second, so a duration of 0.5
 * is 30 frames.
 */
#include "noise/noise_maker.h"

#include <gtest/gtest.h>

#include "audio/audio_manager.h"
#include "noise/i_noise_attractable.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/sensors/range_sensor.h"
#include "platform/testing/headless_world.h"

namespace {

using engine::testing::HeadlessWorld;

// Stands in for an enemy: it keeps the position of each call, so the length of `heard` is also the
// number of times it was attracted.
class Listener : public engine::Component, public Interfaces::INoiseAttractable {
public:
    std::vector<engine::Vector3> heard;
    void Attract(engine::Vector3 position) override { heard.push_back(position); }
};

struct NoiseRig {
    HeadlessWorld world;
    engine::LogCapture log;
    NoiseMaker* noise = nullptr;
    engine::RangeSensor* sensor = nullptr;

    explicit NoiseRig(float speedRate, float maxRange, bool withSource = true, float duration = 3) {
        std::string error;
        auto clip =
            engine::AudioClip::LoadFile(world.assetsDir() + "/sounds/noise_alert.ogg", error);
        world.Spawn<Audio::AudioManager>("Sounds", [&](Audio::AudioManager& m) {
            m.sounds = {{"Noise", clip, 1.0f}};
        });
        engine::GameObject& emitter = world.SpawnObject("Emitter");
        if (withSource)
            world.AddTo<engine::AudioSource>(emitter,
                                             [](engine::AudioSource& a) { a.playOnAwake = false; });
        noise = &world.AddTo<NoiseMaker>(emitter, [=](NoiseMaker& n) {
            n.speedRate = speedRate;
            n.maxRange = maxRange;
            n.duration = duration;
            n.audioClipName = "Noise";
        });
        // Nothing here adds a RangeSensor; it comes with the NoiseMaker, so it can be fetched only
        // after that was added. Radius 0 keeps the boxes out of reach until the noise is
        // triggered.
        sensor = emitter.GetComponent<engine::RangeSensor>();
        sensor->radius = 0;
    }
    // A solid box `distance` along +X, optionally with a listener on it or on its parent.
    engine::GameObject& Box(const std::string& name, float distance) {
        // The box is 0.2 wide, so its near face lies 0.1 closer than `distance`: a box at 3 is
        // touched from radius 2.9 on.
        engine::GameObject& go = world.SpawnObject(name);
        go.transform().SetLocalPosition({distance, 0, 0});
        world.AddTo<engine::BoxCollider>(go, [](engine::BoxCollider& b) {
            b.size = {0.2f, 0.2f, 0.2f};
        });
        return go;
    }
    // Reads before it steps, so the first value is the radius straight after the trigger and the
    // result of the last step is not returned.
    std::vector<float> Radii(int frames) {
        std::vector<float> out;
        for (int i = 0; i < frames; ++i) {
            out.push_back(sensor->Radius());
            world.StepFrame();
        }
        return out;
    }
};

struct GrowthCase {
    float speedRate, maxRange;
    std::vector<float> radii;  // read after the trigger, then after each frame
};

TEST(NoiseMaker, RadiusStepsAtOnceThenEveryFrameAndWrapsAtMaxRange) {
    // The wrap comes on reaching maxRange, not just on passing it: with step 1 and maxRange 10 the
    // value after 9 is 0. With step 2 and maxRange 7, 6 would become 8 and is 0 instead. All
    // values are whole numbers, so comparing floats exactly works.
    const std::vector<GrowthCase> cases = {
        {1, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2}},
        {2, 7, {2, 4, 6, 0, 2, 4}},
        {1, 0, {0, 0, 0}},  // an unset maxRange never lets it grow
        {3, 3, {0, 0, 0}},  // nor one not above the step
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("speedRate " + std::to_string(c.speedRate) + ", maxRange " +
                     std::to_string(c.maxRange));
        NoiseRig r(c.speedRate, c.maxRange);
        r.world.StartScene();
        r.noise->TriggerNoise();
        EXPECT_EQ(r.Radii(static_cast<int>(c.radii.size())), c.radii);
    }
}

TEST(NoiseMaker, TriggeringAgainRestartsRadiusTimerAndSound) {
    NoiseRig r(1, 100, true, /*duration=*/0.5f);
    r.world.StartScene();
    r.noise->TriggerNoise();
    r.world.StepFrames(20);  // 1/3 s in
    ASSERT_GT(r.sensor->Radius(), 10);
    r.noise->TriggerNoise();
    EXPECT_EQ(r.sensor->Radius(), 1);  // back to 0, then the first step at once
    EXPECT_EQ(r.log.Count("sound 'noise_alert' plays once on 'Emitter'"), 2);
    r.world.StepFrames(20);  // past the first timer's end: the restarted one still runs
    EXPECT_GT(r.sensor->Radius(), 10);
    // 20 + 12 = 32 frames since the second trigger, just past the 30 that the timer lasts.
    r.world.StepFrames(12);
    EXPECT_EQ(r.sensor->Radius(), 0);
    r.world.StepFrames(3);
    EXPECT_EQ(r.sensor->Radius(), 0);  // growth stopped with the timer
}

TEST(NoiseMaker, AtTimeScaleZeroItKeepsGrowingButTheTimerWaits) {
    NoiseRig r(1, 1000, true, 0.2f);
    r.world.StartScene();
    engine::Time::SetTimeScale(0);
    r.noise->TriggerNoise();
    r.world.StepFrames(60);
    // One step at the trigger and one in each of 60 frames make 61, so growth counts frames, not
    // scaled time. The 0.2 s timer would have ended after 12 frames had it been running.
    EXPECT_EQ(r.sensor->Radius(), 61);
    engine::Time::SetTimeScale(1);
    r.world.StepFrames(20);
    EXPECT_EQ(r.sensor->Radius(), 0);
}

TEST(NoiseMaker, TheFirstObjectReachedEndsTheNoiseAndAnAncestorListenerHearsWhereItIsNow) {
    NoiseRig r(0.5f, 100);
    engine::GameObject& enemy = r.world.SpawnObject("Enemy");
    auto& listener = r.world.AddTo<Listener>(enemy);
    engine::GameObject& arm = r.Box("Arm", 3);  // a collider on a child of the listener
    arm.transform().SetParent(&enemy.transform());
    auto& farListener = r.world.AddTo<Listener>(r.Box("Far", 6));
    r.world.StartScene();
    r.noise->TriggerNoise();
    r.noise->transform().SetLocalPosition({0, 0.05f, 0});  // it moves while the noise spreads
    // At half a unit a frame the radius is 3 after 5 frames, enough for the arm, and would be 6
    // after 11, enough for the far box. Twelve frames therefore give the far listener its chance
    // if the noise did not stop at the arm.
    r.world.StepFrames(12);
    ASSERT_EQ(listener.heard.size(), 1u);
    // The trigger happened at y = 0, so 0.05 shows that the position is taken when the noise
    // arrives.
    EXPECT_NEAR(listener.heard[0].y, 0.05f, 1e-6);
    EXPECT_EQ(r.sensor->Radius(), 0);
    r.world.StepFrames(30);
    EXPECT_TRUE(farListener.heard.empty());  // the noise was over
    EXPECT_EQ(r.sensor->Radius(), 0);
}

TEST(NoiseMaker, AnObjectThatDoesNotListenStillEndsTheNoise) {
    NoiseRig r(0.5f, 100);
    r.Box("Crate", 2);
    auto& listener = r.world.AddTo<Listener>(r.Box("Enemy", 5));
    r.world.StartScene();
    r.noise->TriggerNoise();
    // The crate is reached at radius 2 and the enemy would be at radius 5, after 9 frames, so 40
    // frames leave ample time for a noise that wrongly went on.
    r.world.StepFrames(40);
    EXPECT_TRUE(listener.heard.empty());
    EXPECT_EQ(r.sensor->Radius(), 0);
}

TEST(NoiseMaker, TimesOutWithNobodyToHearIt) {
    NoiseRig r(0.5f, 100, true, 0.25f);
    r.world.StartScene();
    r.noise->TriggerNoise();
    // The timer lasts 15 frames. Without it the radius would stand at 10.5 by now, far below
    // maxRange, so a 0 here cannot be a wrap.
    r.world.StepFrames(20);
    EXPECT_EQ(r.sensor->Radius(), 0);
}

TEST(NoiseMaker, WithoutAnAudioSourceItIsSilentButSpreadsAllTheSame) {
    NoiseRig r(1, 100, /*withSource=*/false);
    auto& listener = r.world.AddTo<Listener>(r.Box("Enemy", 3));
    r.world.StartScene();
    r.noise->TriggerNoise();
    // The radius reaches 3 after two frames, so the listener is found well within six, and the
    // single call shows that the noise then ended.
    r.world.StepFrames(6);
    EXPECT_EQ(r.log.Count("plays once"), 0);
    EXPECT_EQ(listener.heard.size(), 1u);
}

}  // namespace
