/*
 * Checks the life of a carried item: lying in the world, picked up, held under the head, released
 * or destroyed, and landing. Some tests call the item and the interactions manager directly, while
 * others press keys and let the frame loop do it. Results are read from the item's parent, layer,
 * physics components and outline, and from log lines that stand in for hearing the sounds. Most
 * tests start the scene and let the can settle before they act, because contacts made while
 * settling affect later landing sounds.
 */
#include "interaction/item.h"

#include <gtest/gtest.h>

#include "../game/spine_fixture.h"
#include "audio/audio_manager.h"
#include "noise/noise_maker.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/outline.h"
#include "platform/sensors/range_sensor.h"

namespace {

using engine::KeyCode;

// The Spine base is built first, so its world and managers are there for this constructor to
// extend. The log is created after it and then gathers lines for the whole test, so counts are
// running totals.
struct Hands : test::Spine {
    engine::LogCapture log;
    Hands() : Spine(/*instantStart=*/true) {
        std::vector<Audio::Sound> sounds;
        // Items refer to a sound by its name, such as "Can Land", but the log shows the clip's
        // file name, such as 'land_can'. The tests search for the second form.
        for (auto [name, file] : {std::pair{"Pickup", "pickup.ogg"},
                                  {"Can Land", "land_can.ogg"},
                                  {"Noise", "noise_alert.ogg"}}) {
            std::string error;
            sounds.push_back(
                {name, engine::AudioClip::LoadFile(world.assetsDir() + "/sounds/" + file, error),
                 1});
        }
        world.Spawn<Audio::AudioManager>("Sounds",
                                         [&](Audio::AudioManager& m) { m.sounds = sounds; });
        // A shelf at head height, not a floor: items rest on it in the view ray.
        engine::GameObject& shelf = world.SpawnObject("Shelf");
        // The shelf's top is at 1.4 + 0.05 = 1.45. A can 0.2 high rests there from 1.45 to 1.65,
        // so the view ray at 1.6 hits it. The 1.5 width leaves room for a second can beside the
        // first.
        shelf.transform().SetLocalPosition({3, 1.4f, 2});
        shelf.transform().SetLocalScale({1.5f, 0.1f, 0.6f});
        world.AddTo<engine::BoxCollider>(shelf);
    }

    // A can: a renderer object with the item, a collider-only child, and maybe a noise emitter.
    Item& Can(const std::string& name, engine::Vector3 at, bool withNoise = true,
              float bounciness = 0) {
        engine::GameObject& go = world.SpawnObject(name);
        go.SetLayer(10);
        go.transform().SetLocalPosition(at);
        go.transform().SetLocalScale({0.2f, 0.2f, 0.2f});
        world.AddTo<engine::MeshRenderer>(go);
        world.AddTo<engine::BoxCollider>(
            go, [=](engine::BoxCollider& b) { b.bounciness = bounciness; });
        world.AddTo<engine::Rigidbody>(go, [](engine::Rigidbody& rb) { rb.mass = 0.3f; });
        // The outline starts disabled, so a test that finds it enabled knows that the game code
        // did it.
        world.AddTo<engine::Outline>(go, [](engine::Outline& o) { o.SetEnabled(false); });
        world.AddTo<engine::AudioSource>(go, [](engine::AudioSource& a) { a.playOnAwake = false; });
        // The grip has a collider but no renderer. It shows that picking up changes the layer of
        // drawn objects and leaves this one on 12, while colliders are switched off throughout.
        engine::GameObject& grip = world.SpawnObject("Grip", &go.transform());
        grip.SetLayer(12);
        world.AddTo<engine::SphereCollider>(grip,
                                            [](engine::SphereCollider& s) { s.radius = 0.4f; });
        if (withNoise) {
            engine::GameObject& noise = world.SpawnObject("Noise", &go.transform());
            world.AddTo<NoiseMaker>(noise, [](NoiseMaker& n) {
                n.maxRange = 10;
                n.audioClipName = "Noise";
            });
            // Adding NoiseMaker also brings a RangeSensor to the object, which is why it can be
            // fetched here without being added. A radius of zero means no noise, so any larger
            // value later comes from a landing.
            auto* sensor = noise.GetComponent<engine::RangeSensor>();
            sensor->detectedLayers = 1u << 9;
            sensor->radius = 0;  // idle
        }
        // The lambda copies the name. Position and vectorAngle are the hold pose, relative to the
        // head.
        return world.AddTo<Item>(go, [=](Item& i) {
            i.itemName = name;
            i.dropSoundClip = "Can Land";
            i.position = {0.2f, -0.25f, -0.45f};
            i.vectorAngle = {10, 20, 0};
        });
    }
    // Matching is by object name in the log text, so cans in one test need distinct names to be
    // counted apart.
    int Landings(const std::string& name) {
        return log.Count("sound 'land_can' plays once on '" + name + "'");
    }
    // Works only for a can made with withNoise, because the "Noise" child is dereferenced without
    // a check.
    float NoiseRadius(Item& item) {
        return item.gameObject()
            .transform()
            .Find("Noise")
            ->gameObject()
            .GetComponent<engine::RangeSensor>()
            ->Radius();
    }
    // Frames until the item has come to rest (or a cap).
    void Settle() { world.StepFrames(90); }
};

TEST(Item, PickUpHoldsItUnderTheHeadOnTheHeldLayer) {
    Hands h;
    Item& can = h.Can("Can", {3, 1.6f, 2});
    h.world.StartScene();
    h.Settle();
    can.Interact();
    EXPECT_EQ(h.log.Count("sound 'pickup' plays on 'Sounds'"), 1);
    EXPECT_EQ(can.gameObject().layer(), 11);
    EXPECT_EQ(can.gameObject().transform().Find("Grip")->gameObject().layer(), 12);  // no renderer
    // A held item is kinematic and has its colliders off, so physics neither moves it nor lets it
    // push against the player.
    EXPECT_TRUE(can.GetComponent<engine::Rigidbody>()->isKinematic);
    EXPECT_FALSE(can.GetComponent<engine::BoxCollider>()->enabled());
    EXPECT_FALSE(can.gameObject()
                     .transform()
                     .Find("Grip")
                     ->gameObject()
                     .GetComponent<engine::SphereCollider>()
                     ->enabled());
    EXPECT_EQ(can.transform().parent(), &h.head.transform());
    EXPECT_NEAR(glm::distance(can.transform().localPosition(), can.position), 0, 1e-5);
    // A quaternion and its negation describe the same rotation, so the absolute dot product is
    // compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(can.transform().localRotation(),
                                  engine::EulerToQuaternion(can.vectorAngle))),
                1, 1e-5);
    EXPECT_FALSE(can.GetComponent<engine::Outline>()->enabled());
    EXPECT_EQ(h.im->EquippedItem(), &can);

    // It stays at the hold pose as the player walks.
    h.world.input().SetMoveAxis({1, 0});
    h.world.StepFrames(20);
    EXPECT_NEAR(glm::distance(can.transform().localPosition(), can.position), 0, 1e-5);
}

TEST(Item, PickingUpAnotherReleasesTheFirstWhichFallsFromTheHoldPose) {
    Hands h;
    Item& first = h.Can("First", {3, 1.6f, 2});
    // The cans are 0.4 apart and 0.2 wide, so they rest side by side without touching.
    Item& second = h.Can("Second", {3.4f, 1.6f, 2});
    h.world.StartScene();
    h.Settle();
    first.Interact();
    h.world.StepFrames(2);
    // The world position is taken while the can is still a child of the head. After release the
    // same value must hold without the parent.
    engine::Vector3 held = first.transform().position();
    second.Interact();
    EXPECT_EQ(h.im->EquippedItem(), &second);
    EXPECT_EQ(first.transform().parent(), nullptr);
    EXPECT_NEAR(glm::distance(first.transform().position(), held), 0, 1e-4);  // no jump
    EXPECT_FALSE(first.GetComponent<engine::Rigidbody>()->isKinematic);
    EXPECT_TRUE(first.GetComponent<engine::BoxCollider>()->enabled());
    EXPECT_TRUE(first.GetComponent<engine::Outline>()->enabled());
    EXPECT_EQ(first.gameObject().layer(), 10);
    h.world.StepFrames(60);
    // A can at rest on the floor has its centre at about 0.1, so a height below 0.2 means it has
    // come down from the hold pose at roughly 1.35.
    EXPECT_LT(first.transform().position().y, 0.2f);  // fell to the floor
    EXPECT_EQ(h.Landings("First"), 1);                // it had touched the floor before: it sounds
}

TEST(Item, UseAndDropInOneFramePicksUpThenDropsAtOnce) {
    Hands h;
    Item& can = h.Can("Can", {3, 1.6f, 2});
    h.world.StartScene();
    h.Settle();
    h.world.Press(KeyCode::Mouse0);
    h.world.Press(KeyCode::C);
    h.world.StepFrame();
    // Empty hands alone would also fit a use that failed; the single pickup sound below shows that
    // the can was really taken. Use must be handled before drop, or the drop would find empty
    // hands and the can would stay held.
    EXPECT_EQ(h.im->EquippedItem(), nullptr);
    EXPECT_EQ(can.transform().parent(), nullptr);
    EXPECT_EQ(h.log.Count("sound 'pickup'"), 1);
    EXPECT_FALSE(can.GetComponent<engine::Rigidbody>()->isKinematic);
}

TEST(Item, DropItemTrueDestroysTheItemWithItsSubtreeAndEmptyHandsDoNothing) {
    Hands h;
    Item& can = h.Can("Can", {3, 1.6f, 2});
    h.world.StartScene();
    h.im->DropItem(true);  // nothing held: nothing happens
    h.im->DropItem(false);
    EXPECT_TRUE(can.alive());
    can.Interact();
    // Ref goes empty when its target is destroyed, so it can be tested after the drop, when the
    // plain reference can must no longer be touched.
    engine::Ref<engine::GameObject> grip = &can.transform().Find("Grip")->gameObject();
    engine::Ref<Item> ref = &can;
    h.im->DropItem(true);
    // No frame is stepped in between: the item and its child are already gone when DropItem
    // returns.
    EXPECT_FALSE(ref);
    EXPECT_FALSE(grip);
    EXPECT_EQ(h.im->EquippedItem(), nullptr);
}

// Landings are given as a range, because the number of contacts depends on how the box tips and
// bounces.
struct LandingCase {
    const char* name;
    bool withNoise;
    float bounciness;
    int minLandings;  // floor contacts that sound after the drop
    int maxLandings;
};

TEST(Item, LandingOnTheFloorSoundsAndMakesNoiseExceptTheFirstTime) {
    const std::vector<LandingCase> cases = {
        {"with a noise emitter", true, 0, 1, 4},  // a box may touch down edge by edge
        {"without one", false, 0, 1, 4},
        {"bouncing", true, 0.8f, 2, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world and log for each case let the counts start from zero.
        Hands h;
        // Half of the 0.2 height is 0.1, so the can starts in contact with the floor and the
        // silent first landing happens during Settle.
        Item& can = h.Can("Can", {1, 0.1f, 1}, c.withNoise, c.bounciness);  // resting on the floor
        h.world.StartScene();
        h.Settle();
        EXPECT_TRUE(can.hasLanded());
        EXPECT_EQ(h.Landings("Can"), 0);  // the first floor contact only arms it
        if (c.withNoise) {
            EXPECT_EQ(h.NoiseRadius(can), 0);
        }

        // Lifting the can to 1.5 gives a fall of 1.4 m, the first landing that may sound.
        can.transform().SetPosition({1, 1.5f, 1});
        h.world.StepFrames(40);  // about 0.53 s to fall
        int landings = h.Landings("Can");
        EXPECT_GE(landings, 1);
        if (c.withNoise) {
            EXPECT_GT(h.NoiseRadius(can), 0);
        }
        h.world.StepFrames(150);
        EXPECT_GE(h.Landings("Can"), c.minLandings);
        EXPECT_LE(h.Landings("Can"), c.maxLandings);
        // The alert must be heard exactly in the cases with an emitter; without one the can still
        // makes its landing sound.
        EXPECT_EQ(h.log.Count("sound 'noise_alert'") > 0, c.withNoise);
    }
}

TEST(Item, OtherSurfacesAreSilentAndDoNotArmIt) {
    Hands h;
    Item& can = h.Can("Can", {3, 1.8f, 2});  // falls onto the shelf, not the floor
    h.world.StartScene();
    h.Settle();
    EXPECT_FALSE(can.hasLanded());
    // This second drop onto the shelf rules out that the shelf merely had a silent first contact
    // like the floor's.
    can.transform().SetPosition({3, 2.2f, 2});
    h.world.StepFrames(60);
    EXPECT_EQ(h.Landings("Can"), 0);
    can.transform().SetPosition({1, 1.0f, 1});  // now onto the floor: still the first floor contact
    h.world.StepFrames(60);
    EXPECT_TRUE(can.hasLanded());
    EXPECT_EQ(h.Landings("Can"), 0);
}

TEST(Item, AReleasedItemStaysOutlinedUntilTheRayLosesIt) {
    Hands h;
    Item& can = h.Can("Can", {3, 1.6f, 2});
    h.world.StartScene();
    h.Settle();
    can.Interact();
    h.im->DropItem(false);
    h.world.StepFrames(5);
    // Releasing the can switches its outline back on, although it is no longer in the hands.
    EXPECT_TRUE(can.GetComponent<engine::Outline>()->enabled());
    h.im->LoseDetection();
    EXPECT_FALSE(can.GetComponent<engine::Outline>()->enabled());  // it was the current one
}

TEST(Item, PromptIsTheItemNameInWhite) {
    Hands h;
    Item& can = h.Can("Keycard", {3, 1.6f, 2});
    h.world.StartScene();
    // Red is set first so that the white found later must have come from the item's prompt.
    // ShowText is not called here; the view ray finds the can and the frame loop fills the label.
    h.prompt.SetColor(engine::Color::Red());
    h.world.StepFrames(3);
    EXPECT_EQ(h.prompt.text, "Keycard");
    EXPECT_EQ(h.prompt.color, engine::Color::White());
    (void)can;
}

}  // namespace
