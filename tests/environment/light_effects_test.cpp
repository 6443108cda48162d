/*
 * Checks how a lamp's flicker drives its bulb, its glowing material and its sound, and how a
 * trigger zone switches a group of lights. Flicker tests share a lamp fixture and sample it one
 * flicker step at a time. The trigger test moves kinematic bodies in and out of the zone and lets
 * a few frames pass so that the physics can report each entry.
 */
#include <gtest/gtest.h>

#include "environment/light_flicker.h"
#include "environment/trigger_lights.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/event.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/testing/headless_world.h"

namespace {

using engine::testing::HeadlessWorld;

// Members are built in the order they are declared: the world must come first, and the lamp before
// the bulb, spare light and renderer that hang on it. Each test calls StartScene itself, so it can
// still add components, as the sound test does.
struct Lamp {
    HeadlessWorld world;
    engine::GameObject& lamp = world.SpawnObject("Lamp");
    engine::Light& bulb = world.AddTo<engine::Light>(world.SpawnObject("Bulb", &lamp.transform()));
    engine::Light& hidden =
        world.AddTo<engine::Light>(world.SpawnObject("Spare", &lamp.transform()));
    engine::MeshRenderer& body =
        world.AddTo<engine::MeshRenderer>(lamp, [](engine::MeshRenderer& m) {
            // The material slot must exist before index 0 is touched. The keyword starts enabled,
            // so a dark reading later can only come from the flicker turning it off.
            m.materials.resize(1);
            m.materials[0].emissionColor = {1, 0.8f, 0.5f, 1};
            m.materials[0].EnableKeyword("_EMISSION");
        });
    LightFlicker* flicker = nullptr;

    Lamp(float minI, float maxI, bool dontStart = false) {
        hidden.gameObject().SetActive(false);
        flicker = &world.AddTo<LightFlicker>(lamp, [&](LightFlicker& f) {
            f.minIntensity = minI;
            f.maxIntensity = maxI;
            // One step lasts 0.1 s, which is the 10 frames of 0.01 s that the tests advance
            // between samples.
            f.flickerRate = 0.1f;
            f.lightMesh = &body;
            f.dontStart = dontStart;
        });
    }
    bool glowing() const { return body.materials[0].IsKeywordEnabled("_EMISSION"); }
};

// The glow has no in-between state: at an intensity of 0.5 or more the keyword is on, below it is
// off. With a range of 0 to 1 both sides turn up often enough to be checked.
TEST(LightFlicker, IntensityJumpsEveryStepAndTheGlowFollowsTheThreshold) {
    Lamp l(0.0f, 1.0f);
    l.world.StartScene();
    int dim = 0, bright = 0;
    float previous = -1;
    int changes = 0;
    for (int step = 0; step < 200; ++step) {
        float i = l.bulb.intensity;
        EXPECT_GE(i, 0.0f);
        EXPECT_LE(i, 1.0f);
        EXPECT_EQ(l.glowing(), i >= 0.5f) << "intensity " << i;
        (i < 0.5f ? dim : bright)++;
        if (i != previous) ++changes;
        previous = i;
        l.world.StepFrames(10, 0.01f);  // one flicker step
    }
    EXPECT_GT(dim, 20);
    EXPECT_GT(bright, 20);
    // The first sample always counts as a change because previous starts at -1. Out of 200
    // samples, up to nine may repeat the value before them.
    EXPECT_GT(changes, 190);
    EXPECT_EQ(l.hidden.intensity, 1);  // inactive at activation: it never flickers
}

// The lowest intensity, 0.5, is exactly the threshold, and the threshold itself still counts as
// glowing.
TEST(LightFlicker, WithTheDefaultsTheGlowNeverGoesOut) {
    Lamp l(0.5f, 1.0f);
    l.world.StartScene();
    for (int step = 0; step < 100; ++step) {
        EXPECT_TRUE(l.glowing());
        l.world.StepFrames(10, 0.01f);
    }
}

TEST(LightFlicker, TurnOnSteadiesEveryFlickerAndFreezesWithTime) {
    Lamp l(0.0f, 1.0f, /*dontStart=*/true);
    l.world.StartScene();
    l.flicker->TurnOn(0.7f);  // before any activation: the lights the scene listed (none here)
    // The bulb keeps its 1 rather than taking 0.7, since TurnOn reaches only the lights already
    // gathered, and Activate is what gathers the bulb.
    EXPECT_EQ(l.bulb.intensity, 1);
    l.flicker->Activate();
    l.flicker->Activate();  // two sequences
    l.world.StepFrames(30, 0.01f);
    l.flicker->TurnOn(0.3f);
    // Half a second is five flicker steps. If TurnOn had stopped only one of the two sequences,
    // the other would have overwritten 0.3 by now.
    l.world.StepFrames(50, 0.01f);
    EXPECT_FLOAT_EQ(l.bulb.intensity, 0.3f);

    l.flicker->Activate();
    float now = l.bulb.intensity;
    engine::Time::SetTimeScale(0);
    l.world.StepFrames(50, 0.01f);
    EXPECT_EQ(l.bulb.intensity, now);
}

TEST(LightFlicker, ActivatingStartsTheLampsSound) {
    Lamp l(0.5f, 1.0f, true);
    std::string error;
    auto buzz = engine::AudioClip::LoadFile(l.world.assetsDir() + "/sounds/lamp_buzz.ogg", error);
    auto& source = l.world.AddTo<engine::AudioSource>(l.lamp, [&](engine::AudioSource& a) {
        a.clip = buzz;
        a.loop = true;
        // With this off and the flicker told not to start, nothing but Activate can set the sound
        // going.
        a.playOnAwake = false;
    });
    l.world.StartScene();
    EXPECT_FALSE(source.isPlaying());
    l.flicker->Activate();
    EXPECT_TRUE(source.isPlaying());
}

TEST(TriggerLights, DarkAtStartThenSwitchedByThePlayerOnEveryEntry) {
    HeadlessWorld world;
    auto& a = world.AddTo<engine::Light>(world.SpawnObject("A"));
    auto& b = world.AddTo<engine::Light>(world.SpawnObject("B"));
    engine::GameObject& zone = world.SpawnObject("Zone");
    world.AddTo<engine::BoxCollider>(zone, [](engine::BoxCollider& c) {
        c.isTrigger = true;
        c.size = {2, 2, 2};
    });
    auto& group = world.AddTo<TriggerLights>(zone, [&](TriggerLights& t) { t._lights = {&a, &b}; });
    // Makes a body that starts outside the zone: the zone reaches from -1 to 1 on x, the visitor
    // at 10 from 9.75 to 10.25. The kinematic body lets a test place it by its transform without
    // gravity pulling it away.
    auto visitor = [&](const std::string& name, const std::string& tag) -> engine::GameObject& {
        engine::GameObject& go = world.SpawnObject(name);
        go.SetTag(tag);
        go.transform().SetLocalPosition({10, 0, 0});
        world.AddTo<engine::Rigidbody>(go, [](engine::Rigidbody& r) { r.isKinematic = true; });
        world.AddTo<engine::BoxCollider>(go, [](engine::BoxCollider& c) {
            c.size = {0.5f, 0.5f, 0.5f};
        });
        return go;
    };
    engine::GameObject& cat = visitor("Cat", "Untagged");
    engine::GameObject& player = visitor("Player", "Player");
    world.StartScene();
    // Both lights were enabled when added; starting the scene is what turned them off.
    EXPECT_FALSE(a.enabled());
    EXPECT_FALSE(b.enabled());

    auto enterAndLeave = [&](engine::GameObject& who) {
        who.transform().SetLocalPosition({0, 0, 0});
        world.StepFrames(3);
        who.transform().SetLocalPosition({10, 0, 0});
        world.StepFrames(3);
    };
    enterAndLeave(cat);
    EXPECT_FALSE(a.enabled());
    enterAndLeave(player);
    // The player has already left again by now, so leaving does not undo what entering did.
    EXPECT_TRUE(a.enabled());
    EXPECT_TRUE(b.enabled());
    // An entry applies the current value of switchOn, so changing it between visits turns the same
    // zone into an off switch.
    group.switchOn = false;
    enterAndLeave(player);
    EXPECT_FALSE(a.enabled());

    // Called by name, as a cutscene's signal or a script calls it: as if the player walked in.
    group.switchOn = true;
    engine::Binding call;
    call.target = &zone;
    call.component = "TriggerLights";
    call.method = "Switch";
    call.type = engine::TypeRegistry::Instance().Find("TriggerLights");
    // Stops the test here if the type was not registered under that name, before the binding is
    // invoked with a null type.
    ASSERT_NE(call.type, nullptr);
    call.Invoke();
    EXPECT_TRUE(a.enabled());
    EXPECT_TRUE(b.enabled());
}

}  // namespace
