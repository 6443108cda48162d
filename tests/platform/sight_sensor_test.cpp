// The sight sensor: what is in its cone and in plain view, what cover hides, and how long ago it
// last saw anything.
#include "platform/sensors/sight_sensor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <string>
#include <vector>

#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/testing/headless_world.h"

namespace {

using engine::GameObject;
using engine::LayerBit;
using engine::SightSensor;
using engine::Vector3;
using engine::testing::HeadlessWorld;

constexpr int kWall = 0, kPerson = 8, kDoor = 10;
// The eye stands at the height of a person's head point (0.9 of a 1.8 m capsule standing on the
// floor), so a head straight ahead is on the cone's axis.
constexpr float kEyeHeight = 1.62f;

struct Box {
    Vector3 center, size;
    int layer = kWall;
    bool trigger = false;
};

// A person: a 1.8 m capsule standing on the floor at (x, z), on layer 8.
GameObject& SpawnPerson(HeadlessWorld& world, const std::string& name, float x, float z,
                        const std::string& tag = "Player") {
    auto& capsule = world.Spawn<engine::CapsuleCollider>(name, [](engine::CapsuleCollider& c) {
        c.radius = 0.3f;
        c.height = 1.8f;
    });
    GameObject& go = capsule.gameObject();
    go.SetLayer(kPerson);
    go.SetTag(tag);
    go.transform().SetPosition({x, 0.9f, z});
    return go;
}

GameObject& SpawnBox(HeadlessWorld& world, const std::string& name, const Box& b) {
    auto& box = world.Spawn<engine::BoxCollider>(name, [&b](engine::BoxCollider& c) {
        c.size = b.size;
        c.isTrigger = b.trigger;
    });
    box.gameObject().SetLayer(b.layer);
    box.transform().SetPosition(b.center);
    return box.gameObject();
}

SightSensor& SpawnEye(HeadlessWorld& world) {
    auto& eye = world.Spawn<SightSensor>("Eye", [](SightSensor& s) {
        s.range = 12;
        s.fieldOfView = 90;
        s.detectedLayers = LayerBit(kPerson);
        s.blockingLayers = LayerBit(kWall) | LayerBit(kDoor);
        s.tagFilter = {"Player"};
    });
    eye.transform().SetPosition({0, kEyeHeight, 0});
    return eye;
}

// Where a person stands `distance` metres from the eye, `degrees` to the right of its view.
Vector3 Ahead(float distance, float degrees) {
    float a = glm::radians(degrees);
    return {distance * std::sin(a), 0, -distance * std::cos(a)};
}

TEST(SightSensor, SeesWhatIsInTheConeInRangeAndInPlainView) {
    struct Case {
        const char* name;
        Vector3 at;  // the person's foot position (x, -, z)
        std::vector<Box> cover;
        std::vector<float> lookHeights;  // empty: the defaults, head and chest
        const char* tag;
        bool seen;
    };
    const Box wall{{0, 1.5f, -4}, {3, 3, 0.2f}};
    const Box counter{{0, 0.7f, -4}, {3, 1.4f, 0.6f}};  // hides the chest, not the head
    const Box lintel{{0, 2.3f, -4}, {3, 1.4f, 0.2f}};   // from 1.6 m up: hides the head
    const Box doorLeaf{{0, 1.05f, -4}, {1, 2.1f, 0.06f}, kDoor};
    const Box propOnPersonLayer{{0, 1.2f, -4}, {3, 2.4f, 0.2f}, kPerson};
    const Box triggerZone{{0, 1.5f, -4}, {3, 3, 1}, kWall, true};
    const Case cases[] = {
        {"straight ahead", Ahead(5, 0), {}, {}, "Player", true},
        {"near the far end of its range", Ahead(11.7f, 0), {}, {}, "Player", true},
        {"beyond its range", Ahead(12.3f, 0), {}, {}, "Player", false},
        {"just inside the cone's edge", Ahead(6, 43), {}, {}, "Player", true},
        {"just outside the cone's edge", Ahead(6, 47), {}, {}, "Player", false},
        {"behind the eye", Ahead(3, 180), {}, {}, "Player", false},
        {"close below the eye", Ahead(0.8f, 0), {}, {}, "Player", true},
        {"behind a wall", Ahead(6, 0), {wall}, {}, "Player", false},
        {"behind a closed door", Ahead(6, 0), {doorLeaf}, {}, "Player", false},
        {"in front of the wall", Ahead(3, 0), {wall}, {}, "Player", true},
        {"head over a counter", Ahead(6, 0), {counter}, {}, "Player", true},
        {"the chest alone is looked for behind the counter",
         Ahead(6, 0),
         {counter},
         {0.6f},
         "Player",
         false},
        {"chest under a lintel", Ahead(6, 0), {lintel}, {}, "Player", true},
        {"wholly behind a counter and a lintel",
         Ahead(6, 0),
         {counter, lintel},
         {},
         "Player",
         false},
        {"a prop that does not block", Ahead(6, 0), {propOnPersonLayer}, {}, "Player", true},
        {"through a trigger zone", Ahead(6, 0), {triggerZone}, {}, "Player", true},
        {"someone without the tag", Ahead(5, 0), {}, {}, "Untagged", false},
    };
    for (const Case& c : cases) {
        HeadlessWorld world;
        SightSensor& eye = SpawnEye(world);
        if (!c.lookHeights.empty()) eye.lookHeights = c.lookHeights;
        GameObject& person = SpawnPerson(world, "Person", c.at.x, c.at.z, c.tag);
        for (size_t i = 0; i < c.cover.size(); ++i)
            SpawnBox(world, "Cover " + std::to_string(i), c.cover[i]);
        world.StartScene();
        world.StepFrame();
        EXPECT_EQ(eye.IsDetected(person), c.seen) << c.name;
    }
}

TEST(SightSensor, FollowsItsOwnPoseNearestFirstAndNeverSeesItsOwnBody) {
    HeadlessWorld world;
    SightSensor& eye = SpawnEye(world);
    // Its own body around the eye, on a blocking layer: it must not hide the world.
    world.AddTo<engine::SphereCollider>(eye.gameObject(), [](auto& s) { s.radius = 0.4f; });
    eye.gameObject().SetLayer(kWall);
    GameObject& far = SpawnPerson(world, "Far", 0, -9);
    GameObject& near = SpawnPerson(world, "Near", 1, -4);
    GameObject& east = SpawnPerson(world, "East", 6, 0);
    world.StartScene();
    world.StepFrame();
    ASSERT_EQ(eye.detections().size(), 2u);
    EXPECT_EQ(eye.detections()[0].Get(), &near);
    EXPECT_EQ(eye.detections()[1].Get(), &far);

    eye.transform().SetEulerAngles({0, 270, 0});  // turned right: -Z now points at +X
    world.StepFrame();
    ASSERT_EQ(eye.detections().size(), 1u);
    EXPECT_EQ(eye.detections()[0].Get(), &east);
}

TEST(SightSensor, ADoorSwungOpenNoLongerHidesWhatIsBehindIt) {
    HeadlessWorld world;
    SightSensor& eye = SpawnEye(world);
    GameObject& person = SpawnPerson(world, "Person", 0, -7);
    // A leaf on a hinge at the opening's left edge, a kinematic body as a moving door is.
    GameObject& hinge = world.SpawnObject("Hinge");
    hinge.transform().SetPosition({-0.5f, 0, -4});
    GameObject& leaf = SpawnBox(world, "Leaf", {{0, 1.05f, -4}, {0.96f, 2.1f, 0.06f}, kDoor});
    leaf.transform().SetParent(&hinge.transform(), /*keepWorldPose=*/true);
    world.AddTo<engine::Rigidbody>(leaf, [](engine::Rigidbody& rb) { rb.isKinematic = true; });
    std::vector<std::string> events;
    eye.onDetection.AddListener(
        [&](std::span<const engine::ArgValue>) { events.push_back("seen"); });
    eye.onLostDetection.AddListener(
        [&](std::span<const engine::ArgValue>) { events.push_back("lost"); });
    world.StartScene();
    world.StepFrames(2);
    EXPECT_FALSE(eye.IsDetected(person)) << "closed";

    hinge.transform().SetEulerAngles({0, 95, 0});
    world.StepFrames(2);
    EXPECT_TRUE(eye.IsDetected(person)) << "open";

    hinge.transform().SetEulerAngles({0, 0, 0});
    world.StepFrames(2);
    EXPECT_FALSE(eye.IsDetected(person)) << "closed again";
    EXPECT_EQ(events, (std::vector<std::string>{"seen", "lost"}));
}

TEST(SightSensor, CountsTheTimeSinceItLastSawAnything) {
    HeadlessWorld world;
    SightSensor& eye = SpawnEye(world);
    GameObject& person = SpawnPerson(world, "Person", 20, 0);  // out of sight
    world.StartScene();
    world.StepFrame();
    EXPECT_TRUE(eye.LostSightFor(4)) << "nothing seen yet";

    person.transform().SetPosition({0, 0.9f, -5});
    world.StepSeconds(10);  // in sight all along: the clock stays at zero
    EXPECT_FALSE(eye.LostSightFor(0));
    EXPECT_FALSE(eye.LostSightFor(4));

    person.transform().SetPosition({20, 0.9f, 0});
    world.StepSeconds(3);
    EXPECT_FALSE(eye.LostSightFor(4));
    EXPECT_TRUE(eye.LostSightFor(2.5f));

    person.transform().SetPosition({0, 0.9f, -5});  // a glimpse starts the count again
    world.StepFrames(2);
    person.transform().SetPosition({20, 0.9f, 0});
    world.StepSeconds(3);
    EXPECT_FALSE(eye.LostSightFor(4));
    world.StepSeconds(1.1f);
    EXPECT_TRUE(eye.LostSightFor(4));
    EXPECT_NEAR(eye.SecondsSinceSeen(), 4.1, 0.05);
}

}  // namespace
