/*
 * Checks, in a headless world stepped by hand, that ray and range sensors and trigger volumes
 * notice the right objects in the right order. SpawnTarget places small tagged, layered boxes, a
 * sensor brings its detections up to date when a frame is stepped, and NamesOf turns that list
 * into names to compare. EventLog hears the found, lost and entered events directly from C++,
 * while SensorTestSink receives them through bindings written in scene JSON. Listeners go in
 * before the scene starts, and a change to a sensor or target shows up after the next StepFrame.
 */
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "platform/core/scene_loader.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/sphere_collider.h"
#include "platform/sensors/range_sensor.h"
#include "platform/sensors/ray_sensor.h"
#include "platform/sensors/trigger_volume.h"
#include "platform/testing/headless_world.h"

namespace {

using engine::ArgValue;
using engine::GameObject;
using engine::LayerBit;
using engine::RangeSensor;
using engine::RaySensor;
using engine::Vector3;
using engine::testing::HeadlessWorld;
using Names = std::vector<std::string>;

constexpr uint32_t kAll = engine::kAllLayers;

// The box is 0.5 m wide and centred on the position, so its near face lies 0.25 m closer: a target
// 2 m away is first touched at 1.75 m.
GameObject& SpawnTarget(HeadlessWorld& world, const std::string& name, Vector3 position, int layer,
                        const std::string& tag = "Untagged") {
    auto& box = world.Spawn<engine::BoxCollider>(name, [](auto& b) {
        b.size = {0.5f, 0.5f, 0.5f};
    });
    GameObject& go = box.gameObject();
    go.SetLayer(layer);
    go.SetTag(tag);
    go.transform().SetPosition(position);
    return go;
}

// A null reference becomes "<gone>", so a list still holding a destroyed object fails the
// comparison with a readable name instead of crashing.
Names NamesOf(const std::vector<engine::Ref<GameObject>>& list) {
    Names names;
    for (GameObject* go : list) names.push_back(go ? go->name() : "<gone>");
    return names;
}

// Collects the names an event passes on (a GameObject or a component).
struct EventLog {
    Names names;
    // The listener captures this log's address, so the log must not be moved or destroyed while
    // the event can still fire. It reads the first argument unchecked and dereferences it, so it
    // suits events that pass at least one live object.
    void Listen(engine::Event& event) {
        event.AddListener([this](std::span<const ArgValue> args) {
            if (auto* go = std::get_if<engine::Ref<GameObject>>(&args[0]))
                names.push_back((*go)->name());
            else if (auto* c = std::get_if<engine::Ref<engine::Component>>(&args[0]))
                names.push_back((*c)->gameObject().name());
        });
    }
};

// Records what scene-file bindings deliver.
class SensorTestSink : public engine::Component {
public:
    Names seen;
    void Seen(GameObject* go) { seen.push_back(go ? go->name() : "<null>"); }
    void Entered(engine::Collider* c) { seen.push_back(c ? c->gameObject().name() : "<null>"); }
    // Scene JSON finds these methods by the strings given here, so they must match the "method"
    // values in the bindings below.
    static void Reflect(engine::TypeBuilder<SensorTestSink>& type) {
        type.Method("Seen", &SensorTestSink::Seen);
        type.Method("Entered", &SensorTestSink::Entered);
    }
};

// Hands the built objects to the world before their pending starts run, so the caller can step
// frames straight away without StartScene.
void LoadInline(HeadlessWorld& world, const char* text) {
    auto objects = engine::SceneBuilder::BuildJson(world, engine::json::parse(text), "inline.json");
    world.AdoptScene(std::move(objects));
    world.RunPendingStarts();
}

// --- ray sensor --------------------------------------------------------------------------------

// A sensor at the origin looking down -Z at Near (2 m, layer 8), Mid (4 m, layer 9) and Far
// (6 m, layer 8).
class RaySensorTest : public ::testing::Test {
protected:
    void SetUp() override {
        sensor = &world.Spawn<RaySensor>("Eye", [](RaySensor& s) { s.length = 10; });
        SpawnTarget(world, "Near", {0, 0, -2}, 8);
        SpawnTarget(world, "Mid", {0, 0, -4}, 9);
        SpawnTarget(world, "Far", {0, 0, -6}, 8);
        found.Listen(sensor->onDetection);
        lost.Listen(sensor->onLostDetection);
    }
    void Start() {
        world.StartScene();
        world.StepFrame();
    }
    HeadlessWorld world;
    RaySensor* sensor = nullptr;
    EventLog found, lost;
};

TEST_F(RaySensorTest, ReportsNearestFirstAndAnnouncesEachOnce) {
    Start();
    EXPECT_EQ(NamesOf(sensor->detections()), (Names{"Near", "Mid", "Far"}));
    world.StepFrames(5);
    EXPECT_EQ(found.names, (Names{"Near", "Mid", "Far"}));
    EXPECT_TRUE(lost.names.empty());
}

TEST_F(RaySensorTest, DetectedAndBlockingMasks) {
    struct Case {
        uint32_t detected;
        uint32_t blocking;
        float length;
        Names expected;
    };
    // A blocker ends the ray at its own distance. With layer 9 blocking, Near at 2 m is passed,
    // Mid at 4 m stops the ray and Far at 6 m is not reached. Length 3 takes in Near's face at
    // 1.75 m but falls short of Mid's at 3.75 m.
    const Case cases[] = {
        {kAll, 0, 10, {"Near", "Mid", "Far"}},
        {LayerBit(8), 0, 10, {"Near", "Far"}},
        {LayerBit(9), 0, 10, {"Mid"}},
        {kAll, LayerBit(9), 10, {"Near", "Mid"}},  // a blocker on a detected layer is reported
        {LayerBit(8), LayerBit(9), 10, {"Near"}},  // one that is not only stops the ray
        {LayerBit(9), LayerBit(8), 10, {}},        // blocked before anything it looks for
        {kAll, kAll, 10, {"Near"}},
        {kAll, 0, 3, {"Near"}},
        {0, 0, 10, {}},
    };
    Start();
    for (const Case& c : cases) {
        // Plain fields, so the list is out of date until the next frame is stepped.
        sensor->detectedLayers = c.detected;
        sensor->blockingLayers = c.blocking;
        sensor->length = c.length;
        world.StepFrame();
        EXPECT_EQ(NamesOf(sensor->detections()), c.expected)
            << "detected " << c.detected << " blocking " << c.blocking << " length " << c.length;
    }
}

TEST_F(RaySensorTest, LayerZeroIsNeverReportedButCanBlock) {
    SpawnTarget(world, "Plain", {0, 0, -3}, 0);
    Start();
    EXPECT_EQ(NamesOf(sensor->detections()), (Names{"Near", "Mid", "Far"}));

    // Plain's face now ends the ray at 2.75 m, so Mid and Far drop out, yet Plain itself stays off
    // the list.
    sensor->blockingLayers = LayerBit(0);
    world.StepFrame();
    EXPECT_EQ(NamesOf(sensor->detections()), (Names{"Near"}));
}

TEST_F(RaySensorTest, FollowsTheSensorsOwnPoseAndIgnoresItsOwnColliders) {
    world.AddTo<engine::SphereCollider>(sensor->gameObject());  // its own body
    SpawnTarget(world, "Side", {5, 0, 0}, 8);
    Start();
    EXPECT_EQ(NamesOf(sensor->detections()), (Names{"Near", "Mid", "Far"}));

    sensor->transform().SetEulerAngles({0, 270, 0});  // turn right: -Z now points at +X
    world.StepFrame();
    EXPECT_EQ(NamesOf(sensor->detections()), (Names{"Side"}));
    EXPECT_EQ(lost.names, (Names{"Near", "Mid", "Far"}));
}

struct LoseCase {
    const char* name;
    void (*lose)(HeadlessWorld& world, GameObject& mid);
    bool announced;  // a destroyed object cannot be passed on
    friend void PrintTo(const LoseCase& c, std::ostream* os) { *os << c.name; }
};

class RaySensorLoses : public RaySensorTest, public ::testing::WithParamInterface<LoseCase> {};

// Four frames pass after the loss, so an event repeated per frame would show up as extra names.
// For a destroyed Mid the lost log stays empty while detections() still shrinks to Near and Far.
TEST_P(RaySensorLoses, OneLostEventForTheOneObjectLost) {
    Start();
    GetParam().lose(world, *world.Find("Mid"));
    world.StepFrames(4);

    EXPECT_EQ(NamesOf(sensor->detections()), (Names{"Near", "Far"}));
    EXPECT_EQ(lost.names, GetParam().announced ? Names{"Mid"} : Names{});
    EXPECT_EQ(found.names, (Names{"Near", "Mid", "Far"})) << "nothing new was found";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RaySensorLoses,
    ::testing::Values(
        LoseCase{"MovedAway",
                 [](HeadlessWorld&, GameObject& g) {
                     g.transform().SetPosition({9, 0, -4});
                 },
                 true},
        LoseCase{"Deactivated", [](HeadlessWorld&, GameObject& g) { g.SetActive(false); }, true},
        LoseCase{"ColliderDisabled",
                 [](HeadlessWorld&, GameObject& g) {
                     g.GetComponent<engine::Collider>()->SetEnabled(false);
                 },
                 true},
        LoseCase{"LayerChanged", [](HeadlessWorld&, GameObject& g) { g.SetLayer(0); }, true},
        LoseCase{"Destroyed", [](HeadlessWorld& w, GameObject& g) { w.Destroy(g); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- range sensor ------------------------------------------------------------------------------

// A range sensor at the origin; targets out along +X at 1, 2, 3 and 4 m.
class RangeSensorTest : public ::testing::Test {
protected:
    void SetUp() override {
        sensor = &world.Spawn<RangeSensor>("Ear", [](RangeSensor& s) { s.radius = 0; });
        SpawnTarget(world, "A", {1, 0, 0}, 8, "Item");
        SpawnTarget(world, "B", {2, 0, 0}, 9, "Player");
        SpawnTarget(world, "C", {3, 0, 0}, 8, "Player");
        SpawnTarget(world, "D", {4, 0, 0}, 10, "Enemy");
        found.Listen(sensor->onDetection);
        lost.Listen(sensor->onLostDetection);
    }
    HeadlessWorld world;
    RangeSensor* sensor = nullptr;
    EventLog found, lost;
};

TEST_F(RangeSensorTest, DetectsMoreAsTheRadiusGrowsNearestFirst) {
    world.StartScene();
    // Targets are 0.5 m boxes: one at distance d is reached at radius d - 0.25.
    const std::pair<float, Names> steps[] = {
        {0.5f, {}},         {0.8f, {"A"}}, {1.8f, {"A", "B"}}, {3.9f, {"A", "B", "C", "D"}},
        {2.5f, {"A", "B"}}, {0, {}},
    };
    // 1.8 reaches B's face at 1.75 but not C's at 2.75; 3.9 then adds C and D, whose faces are at
    // 2.75 and 3.75; 2.5 drops those two again and 0 drops the rest.
    for (const auto& [radius, expected] : steps) {
        sensor->SetRadius(radius);
        world.StepFrame();
        EXPECT_EQ(sensor->Radius(), radius);
        EXPECT_EQ(NamesOf(sensor->detections()), expected) << "radius " << radius;
    }
    EXPECT_EQ(found.names, (Names{"A", "B", "C", "D"}));
    // C and D went in the shrink to 2.5, A and B in the later one to 0, nearest first within each
    // shrink.
    EXPECT_EQ(lost.names, (Names{"C", "D", "A", "B"}));
}

TEST_F(RangeSensorTest, LayerAndTagFilters) {
    struct Case {
        uint32_t layers;
        Names tags;
        Names expected;
    };
    // An object must pass both filters: its layer in the mask, and its tag equal to one of those
    // listed. An empty tag list lets every tag through. Layers 9 and 10 with tag Item give
    // nothing, because A, the one Item, is on layer 8.
    const Case cases[] = {
        {kAll, {}, {"A", "B", "C", "D"}}, {LayerBit(8), {}, {"A", "C"}},
        {kAll, {"Player"}, {"B", "C"}},   {kAll, {"Enemy", "Item"}, {"A", "D"}},
        {LayerBit(8), {"Player"}, {"C"}}, {LayerBit(9) | LayerBit(10), {"Item"}, {}},
        {kAll, {"Nobody"}, {}},
    };
    sensor->SetRadius(10);
    world.StartScene();
    for (const Case& c : cases) {
        sensor->detectedLayers = c.layers;
        sensor->tagFilter = c.tags;
        world.StepFrame();
        EXPECT_EQ(NamesOf(sensor->detections()), c.expected) << "layers " << c.layers;
    }
}

TEST_F(RangeSensorTest, NeverDetectsItsOwnObjectOrDescendants) {
    world.AddTo<engine::SphereCollider>(sensor->gameObject());
    // Hand is well inside the radius of 1.5, so it is left out for being a child, not for
    // distance. B's face at 1.75 is simply out of reach, which leaves A.
    SpawnTarget(world, "Hand", {0.5f, 0, 0}, 8, "Item").transform().SetParent(&sensor->transform());
    sensor->SetRadius(1.5f);
    world.StartScene();
    world.StepFrame();
    EXPECT_EQ(NamesOf(sensor->detections()), (Names{"A"}));
}

TEST_F(RangeSensorTest, SensesEvenWhileTimeStandsStill) {
    sensor->SetRadius(1.5f);
    world.StartScene();
    world.StepFrame();
    ASSERT_EQ(NamesOf(sensor->detections()), (Names{"A"}));

    // Physics steps stop at scale 0, so the sensor has to notice D's move without one.
    world.time().timeScale = 0;
    world.Find("D")->transform().SetPosition({0, 0.5f, 0});
    world.StepFrame();
    // The list goes by distance, D's face being 0.25 m away and A's 0.75 m, while the event log
    // keeps the order in which they were found.
    EXPECT_EQ(NamesOf(sensor->detections()), (Names{"D", "A"}));
    EXPECT_EQ(found.names, (Names{"A", "D"}));
}

TEST(RangeSensorScene, DetectionEventsReachBoundMethods) {
    HeadlessWorld world;
    // detectedLayers is written as layer numbers, not as a mask; Fly on layer 3 is within reach
    // but filtered out. The found binding gives no arguments and so receives the detected object,
    // while the lost binding fixes its argument to Ear.
    LoadInline(world, R"({ "objects": [
        { "name": "Sink", "components": [ { "type": "SensorTestSink" } ] },
        { "name": "Ear", "components": [ { "type": "RangeSensor", "radius": 2,
            "detectedLayers": [8],
            "onDetection": [ { "target": "Sink", "component": "SensorTestSink", "method": "Seen" } ],
            "onLostDetection": [ { "target": "Sink", "component": "SensorTestSink", "method": "Seen",
                                   "args": [ { "object": "Ear" } ] } ] } ] },
        { "name": "Rat", "layer": 8, "position": [1, 0, 0],
          "components": [ { "type": "SphereCollider", "radius": 0.2 } ] },
        { "name": "Fly", "layer": 3, "position": [0, 1, 0],
          "components": [ { "type": "SphereCollider", "radius": 0.2 } ] } ] })");
    auto* sink = world.Find("Sink")->GetComponent<SensorTestSink>();
    world.StepFrames(2);
    EXPECT_EQ(sink->seen, (Names{"Rat"}));

    world.Find("Rat")->transform().SetPosition({5, 0, 0});
    world.StepFrame();
    EXPECT_EQ(sink->seen, (Names{"Rat", "Ear"})) << "the binding's own argument wins";
}

// --- trigger volume ----------------------------------------------------------------------------

TEST(TriggerVolumeTest, ReportsEnteringCollidersThatPassTheTagFilter) {
    struct Case {
        Names tagFilter;
        Names expected;
    };
    const Case cases[] = {
        {{}, {"Crate", "Guard", "Player"}},
        {{"Player"}, {"Player"}},
        {{"Player", "Enemy"}, {"Guard", "Player"}},
        {{"Ghost"}, {}},
    };
    for (const Case& c : cases) {
        HeadlessWorld world;
        auto& zone = world.Spawn<engine::BoxCollider>("Zone", [](auto& b) {
            b.size = {2, 2, 2};
            b.isTrigger = true;
        });
        auto& volume = world.AddTo<engine::TriggerVolume>(
            zone.gameObject(), [&](engine::TriggerVolume& v) { v.tagFilter = c.tagFilter; });
        EventLog entered;
        entered.Listen(volume.onTriggerEnter);
        const std::pair<const char*, const char*> visitors[] = {
            {"Crate", "Untagged"}, {"Guard", "Enemy"}, {"Player", "Player"}};
        // Visitors park at 5, 10 and 15 m, clear of the zone, which reaches 1 m from the origin.
        float x = 5;
        for (const auto& [name, tag] : visitors) {
            GameObject& go = SpawnTarget(world, name, {x, 0, 0}, 8, tag);
            // Kinematic, so gravity does not pull the parked visitors away and SetPosition alone
            // moves them.
            world.AddTo<engine::Rigidbody>(go,
                                           [](engine::Rigidbody& rb) { rb.isKinematic = true; });
            x += 5;
        }
        world.StartScene();
        world.StepFrames(3);
        for (const auto& [name, tag] : visitors) {  // one at a time, in this order
            auto& t = world.Find(name)->transform();
            Vector3 parked = t.position();
            t.SetPosition({0, 0, 0});
            // Three frames of 1/60 s span 0.05 s, which holds at least two physics steps of 0.02
            // s; a single frame could pass without one and the entry would go unseen.
            world.StepFrames(3);
            t.SetPosition(parked);
        }
        // Names come in visiting order, not filter order: the filter Player, Enemy still logs
        // Guard first.
        EXPECT_EQ(entered.names, c.expected) << "filter of " << c.tagFilter.size() << " tags";
    }
}

TEST(TriggerVolumeTest, EnteringColliderReachesBoundMethods) {
    HeadlessWorld world;
    LoadInline(world, R"({ "objects": [
        { "name": "Sink", "components": [ { "type": "SensorTestSink" } ] },
        { "name": "Exit", "components": [
            { "type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2] },
            { "type": "TriggerVolume", "tagFilter": ["Player"],
              "onTriggerEnter": [ { "target": "Sink", "component": "SensorTestSink", "method": "Entered" },
                                  { "target": "Sink", "component": "SensorTestSink", "method": "Seen" } ] } ] },
        { "name": "Player", "tag": "Player", "position": [0, 4, 0], "components": [
            { "type": "SphereCollider", "radius": 0.3 }, { "type": "Rigidbody" } ] } ] })");
    auto* sink = world.Find("Sink")->GetComponent<SensorTestSink>();
    // The Player falls from 4 m and touches the zone's top at 1 m once its centre is at 1.3 m.
    // With gravity near 9.8 m/s² that 2.7 m drop takes some 0.74 s, so one second is enough for
    // one entry.
    world.StepSeconds(1);
    // Once as the collider itself, once as its object.
    EXPECT_EQ(sink->seen, (Names{"Player", "Player"}));
}

}  // namespace

// Makes the type known by name, so scene JSON can create it with "type": "SensorTestSink".
ENGINE_REGISTER_TYPE(SensorTestSink)
