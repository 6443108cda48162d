// Physics queries: rays (nearest, all, up to a stop, from inside, by layer, ignoring a subtree),
// sphere overlaps by the shapes' true outline, and how much of the world they test to answer.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "physics_fixture.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/sphere_collider.h"
#include "platform/testing/headless_world.h"

namespace {

using engine::Collider;
using engine::LayerBit;
using engine::RaycastHit;
using engine::Vector3;
using engine::testing::HeadlessWorld;
using test::kDown;
using test::Physics;
using test::SpawnBox;

// --- queries -----------------------------------------------------------------------------------

// Three boxes stacked down the Y axis, on layers 3, 4 and 5, plus a trigger on layer 6 above them.
class PhysicsQueries : public ::testing::Test {
protected:
    // Each box is 1 unit high, so its faces lie half a unit from its centre: Top spans y 5.5 to
    // 6.5, Middle 2.5 to 3.5, Bottom -0.5 to 0.5 and Zone 7.5 to 8.5. The expected distances below
    // follow from these.
    void SetUp() override {
        SpawnBox(world, "Top", {0, 6, 0}, {1, 1, 1}, 3);
        SpawnBox(world, "Middle", {0, 3, 0}, {1, 1, 1}, 4);
        SpawnBox(world, "Bottom", {0, 0, 0}, {1, 1, 1}, 5);
        SpawnBox(world, "Zone", {0, 8, 0}, {1, 1, 1}, 6).isTrigger = true;
        auto& ball = world.Spawn<engine::SphereCollider>("Ball", [](auto& s) { s.radius = 0.5f; });
        ball.transform().SetPosition({4, 0, 0});
        ball.gameObject().SetLayer(7);
        auto& pill = world.Spawn<engine::CapsuleCollider>("Pill", [](auto& c) {
            c.radius = 0.25f;
            c.height = 2;
        });
        pill.transform().SetPosition({-4, 0, 0});
        pill.gameObject().SetLayer(7);
        world.StartScene();
        world.StepFrame();
    }
    // Leaves the raw results in hits, so a test can go on to read distances and normals. The names
    // keep the order RaycastAll gave, so comparing them checks the sorting too.
    std::vector<std::string> RayAllNames(Vector3 from, Vector3 dir, uint32_t mask,
                                         bool triggers = false) {
        Physics(world).RaycastAll(from, dir, 100, mask, hits, triggers);
        std::vector<std::string> names;
        for (const auto& h : hits) names.push_back(h.gameObject->name());
        return names;
    }
    // Sorts the names so that the order of found does not matter; expected lists must therefore be
    // alphabetical. Triggers are included by default here, unlike in RayAllNames.
    std::vector<std::string> OverlapNames(Vector3 center, float radius, uint32_t mask,
                                          bool triggers = true) {
        Physics(world).OverlapSphere(center, radius, mask, found, triggers);
        std::vector<std::string> names;
        for (Collider* c : found) names.push_back(c->gameObject().name());
        std::sort(names.begin(), names.end());
        return names;
    }
    HeadlessWorld world;
    // Reused from query to query. Tests compare the whole list after a call, so a query has to
    // replace what the last one left.
    std::vector<RaycastHit> hits;
    std::vector<Collider*> found;
};

TEST_F(PhysicsQueries, RaycastAllIsSortedNearestFirstAndFilteredByLayer) {
    struct Case {
        uint32_t mask;
        bool triggers;
        std::vector<std::string> expected;
    };
    // A collider has to pass both the mask and the trigger flag: the fifth row picks Zone's layer
    // with triggers off, the last turns triggers on with an empty mask, and both must find
    // nothing.
    const Case cases[] = {
        {engine::kAllLayers, false, {"Top", "Middle", "Bottom"}},
        {engine::kAllLayers, true, {"Zone", "Top", "Middle", "Bottom"}},
        {LayerBit(3) | LayerBit(5), false, {"Top", "Bottom"}},
        {LayerBit(4), false, {"Middle"}},
        {LayerBit(6), false, {}},
        {0, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RayAllNames({0, 20, 0}, kDown, c.mask, c.triggers), c.expected)
            << "mask " << c.mask << " triggers " << c.triggers;
    // Distances and points belong to the faces the ray meets.
    RayAllNames({0, 20, 0}, kDown, engine::kAllLayers);
    ASSERT_EQ(hits.size(), 3u);
    // From y = 20 down to Top's upper face at 6.5.
    EXPECT_NEAR(hits[0].distance, 13.5f, 0.01f);
    EXPECT_NEAR(hits[1].point.y, 3.5f, 0.01f);
    EXPECT_NEAR(hits[2].normal.y, 1, 1e-3f);
}

TEST_F(PhysicsQueries, RaycastReportsTheNearestAcceptedHit) {
    RaycastHit hit;
    // Top is in the ray's way, but its layer 3 is not in the mask, so Middle is the nearest hit
    // that counts.
    ASSERT_TRUE(Physics(world).Raycast({0, 20, 0}, kDown, 100, LayerBit(4) | LayerBit(5), hit));
    EXPECT_EQ(hit.gameObject->name(), "Middle");
    EXPECT_EQ(hit.collider, hit.gameObject->GetComponent<Collider>());
    // A reach of 10 ends at y = 10, while Middle's upper face is 16.5 below the start.
    EXPECT_FALSE(Physics(world).Raycast({0, 20, 0}, kDown, 10, LayerBit(4), hit)) << "too short";
    EXPECT_FALSE(Physics(world).Raycast({0, 20, 0}, {0, 1, 0}, 100, engine::kAllLayers, hit));
}

TEST_F(PhysicsQueries, RayStartingInsideAColliderDoesNotReportIt) {
    // The ray starts at the centre of Middle with Top behind it, which leaves Bottom to report.
    EXPECT_EQ(RayAllNames({0, 3, 0}, kDown, engine::kAllLayers),
              (std::vector<std::string>{"Bottom"}));
}

TEST_F(PhysicsQueries, QueriesReadTheLayerAtQueryTime) {
    // No frame is stepped between this change and the queries, so a layer remembered from the last
    // step would fail the checks below.
    world.Find("Middle")->SetLayer(12);
    EXPECT_EQ(RayAllNames({0, 20, 0}, kDown, LayerBit(12)), (std::vector<std::string>{"Middle"}));
    EXPECT_EQ(RayAllNames({0, 20, 0}, kDown, LayerBit(4)), (std::vector<std::string>{}));
    EXPECT_EQ(OverlapNames({0, 3, 0}, 0.1f, LayerBit(12)), (std::vector<std::string>{"Middle"}));
}

TEST_F(PhysicsQueries, OverlapSphereFindsShapesByTheirTrueOutline) {
    struct Case {
        Vector3 center;
        float radius;
        uint32_t mask;
        bool triggers;
        std::vector<std::string> expected;
    };
    // The spheres at y = 4.5 are 1.0 from both Middle's upper face and Top's lower one: radius 1.1
    // touches both, 0.9 neither. By the ball, (4.45, 0.45) is 0.45·√2 ≈ 0.64 from its centre, more
    // than 0.5 + 0.1. The pill's height of 2 includes its caps, so a cap's centre is at y = 0.75
    // and the last point is about 0.32 from it, more than 0.25 + 0.02.
    const Case cases[] = {
        {{0, 3, 0}, 0.1f, engine::kAllLayers, true, {"Middle"}},
        {{0, 4.5f, 0}, 1.1f, engine::kAllLayers, true, {"Middle", "Top"}},
        {{0, 4.5f, 0}, 0.9f, engine::kAllLayers, true, {}},
        {{0, 4.5f, 0}, 1.1f, LayerBit(3), true, {"Top"}},
        // Near a box's edge the sphere must reach the edge itself, not the corner of its bounds:
        // the edge of Middle at (0.5, 3.5) is 0.4·√2 ≈ 0.57 from (0.9, 3.9).
        {{0.9f, 3.9f, 0}, 0.5f, engine::kAllLayers, true, {}},
        {{0.9f, 3.9f, 0}, 0.6f, engine::kAllLayers, true, {"Middle"}},
        {{0, 8, 0}, 0.2f, engine::kAllLayers, true, {"Zone"}},
        {{0, 8, 0}, 0.2f, engine::kAllLayers, false, {}},
        {{4.45f, 0.45f, 0}, 0.1f, engine::kAllLayers, true, {}},  // in the ball's bounds only
        {{4.6f, 0, 0}, 0.2f, LayerBit(7), true, {"Ball"}},
        {{4.6f, 0, 0}, 0.2f, LayerBit(3), true, {}},
        {{-4, 0.5f, 0.4f}, 0.2f, LayerBit(7), true, {"Pill"}},  // beside the capsule's shaft
        {{-4, 0.98f, 0.22f}, 0.02f, LayerBit(7), true, {}},     // by its round cap
    };
    for (const Case& c : cases)
        EXPECT_EQ(OverlapNames(c.center, c.radius, c.mask, c.triggers), c.expected)
            << "centre (" << c.center.x << ", " << c.center.y << ", " << c.center.z << ") radius "
            << c.radius;
}

TEST_F(PhysicsQueries, IgnoredSubtreeIsLeftOut) {
    // Zone is left out as well, because triggers are off; Middle and Bottom remain.
    Physics(world).RaycastAll({0, 20, 0}, kDown, 100, engine::kAllLayers, hits, false,
                              &world.Find("Top")->transform());
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].gameObject->name(), "Middle");
}

// --- what a query tests ------------------------------------------------------------------------

// Along -Z from the origin: a lamp (layer 11), a wall (layer 0), a pane (layer 13), three crates
// (layer 9) and a trigger zone (layer 9); beside the ray, a crowd of posts (layer 12) and a
// target (layer 8) within a sphere round (0, 0, -20).
class PhysicsQueryCost : public ::testing::Test {
protected:
    void SetUp() override {
        SpawnBox(world, "Lamp", {0, 0, -2}, {1, 1, 0.2f}, 11);
        SpawnBox(world, "Wall", {0, 0, -5}, {4, 4, 0.2f}, 0);
        SpawnBox(world, "Pane", {0, 0, -6}, {1, 1, 0.1f}, 13);
        for (int i = 0; i < 3; ++i)
            SpawnBox(world, "Crate " + std::to_string(i + 1), {0, 0, -8.0f - 2 * i}, {1, 1, 1}, 9);
        SpawnBox(world, "Zone", {0, 0, -15}, {1, 1, 1}, 9).isTrigger = true;
        // Eight columns from x = -3 to 0.5 and five rows from z = -20 to -22. The posts span y 2.5
        // to 3.5, clear of the ray at y = 0, and the farthest centre is about 3.2 from (0, 3,
        // -21), inside the overlap radius of 4.
        for (int i = 0; i < kPosts; ++i)
            SpawnBox(world, "Post", {-3.0f + 0.5f * (i % 8), 3, -20.0f - 0.5f * (i / 8)},
                     {0.1f, 1, 0.1f}, 12);
        SpawnBox(world, "Target", {0, 3, -21}, {0.5f, 0.5f, 0.5f}, 8);
        world.StartScene();
        world.StepFrame();
    }
    // Running totals: a test reads them before and after a query and checks the difference.
    const engine::PhysicsCounts& counts() { return Physics(world).counts(); }
    static std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
        std::vector<std::string> names;
        for (const auto& h : hits) names.push_back(h.gameObject->name());
        return names;
    }
    // Leaves the posts out of the names but not out of found, whose size a test can still check.
    std::vector<std::string> OverlapNames(uint32_t mask) {
        Physics(world).OverlapSphere({0, 3, -21}, 4, mask, found);
        std::vector<std::string> names;
        for (Collider* c : found)
            if (c->gameObject().name() != "Post") names.push_back(c->gameObject().name());
        std::sort(names.begin(), names.end());
        return names;
    }
    static constexpr int kPosts = 40;
    static constexpr Vector3 kAhead{0, 0, -1};
    HeadlessWorld world;
    std::vector<RaycastHit> hits;
    std::vector<Collider*> found;
};

TEST_F(PhysicsQueryCost, RaycastUntilEndsAtTheFirstHitOnAStopLayer) {
    struct Case {
        uint32_t mask, stop;
        bool triggers;
        std::vector<std::string> expected;
    };
    // The hit on a stop layer is itself reported and ends the list: with layers 0 and 9 in the
    // mask and 9 as the stop, the ray goes on past Wall and ends with Crate 1.
    const Case cases[] = {
        {engine::kAllLayers, 0, false, {"Lamp", "Wall", "Pane", "Crate 1", "Crate 2", "Crate 3"}},
        {engine::kAllLayers, LayerBit(0), false, {"Lamp", "Wall"}},
        {engine::kAllLayers, LayerBit(0) | LayerBit(9), false, {"Lamp", "Wall"}},
        {engine::kAllLayers, LayerBit(11), false, {"Lamp"}},  // the first hit stops at once
        // A stop layer the mask leaves out is never hit, so it stops nothing.
        {LayerBit(9) | LayerBit(11), LayerBit(0), false, {"Lamp", "Crate 1", "Crate 2", "Crate 3"}},
        {LayerBit(0) | LayerBit(9), LayerBit(9), false, {"Wall", "Crate 1"}},
        {LayerBit(9), LayerBit(13), true, {"Crate 1", "Crate 2", "Crate 3", "Zone"}},
        {LayerBit(13), LayerBit(13), false, {"Pane"}},
    };
    for (const Case& c : cases) {
        Physics(world).RaycastUntil({0, 0, 0}, kAhead, 100, c.mask, c.stop, hits, c.triggers);
        EXPECT_EQ(Names(hits), c.expected) << "mask " << c.mask << " stop " << c.stop;
        for (size_t i = 1; i < hits.size(); ++i)
            EXPECT_LT(hits[i - 1].distance, hits[i].distance) << "nearest first";
    }
    // With no stop it is RaycastAll, hit for hit.
    std::vector<RaycastHit> all;
    Physics(world).RaycastAll({0, 0, 0}, kAhead, 100, engine::kAllLayers, all, true);
    Physics(world).RaycastUntil({0, 0, 0}, kAhead, 100, engine::kAllLayers, 0, hits, true);
    EXPECT_EQ(Names(hits), Names(all));
}

TEST_F(PhysicsQueryCost, RaysTestOnlyTheBodiesTheyCouldReport) {
    struct Case {
        const char* what;
        uint32_t mask;
        bool triggers;
        const char* ignored;
        uint64_t bodies;
    };
    // Seven bodies lie on the ray: lamp, wall, pane, three crates and the zone. Ignoring the lamp
    // with triggers off takes away two, which gives 5. Layer 12 holds the posts, which stand
    // beside the ray, hence 0.
    const Case cases[] = {
        {"every body along the ray", engine::kAllLayers, true, nullptr, 7},
        {"the crates alone", LayerBit(9), false, nullptr, 3},
        {"the crates and the zone", LayerBit(9), true, nullptr, 4},
        {"nothing on the layer", LayerBit(12), true, nullptr, 0},
        {"all but the ignored lamp", engine::kAllLayers, false, "Lamp", 5},
    };
    for (const Case& c : cases) {
        const engine::Transform* ignore = c.ignored ? &world.Find(c.ignored)->transform() : nullptr;
        uint64_t before = counts().rayBodies;
        Physics(world).RaycastAll({0, 0, 0}, kAhead, 100, c.mask, hits, c.triggers, ignore);
        EXPECT_EQ(counts().rayBodies - before, c.bodies) << c.what;
        // The first query has moved the total on, so it is read again. The nearest-hit form is
        // held to the same count, though it reports one body at most.
        before = counts().rayBodies;
        RaycastHit hit;
        Physics(world).Raycast({0, 0, 0}, kAhead, 100, c.mask, hit, c.triggers, ignore);
        EXPECT_EQ(counts().rayBodies - before, c.bodies) << c.what << ", nearest hit";
    }
}

TEST_F(PhysicsQueryCost, SphereWithAFewLayersMeasuresOnlyTheirColliders) {
    uint64_t before = counts().overlapColliders;
    EXPECT_EQ(OverlapNames(LayerBit(8)), (std::vector<std::string>{"Target"}));
    EXPECT_EQ(counts().overlapColliders - before, 1u) << "the crowd of posts is passed over";

    before = counts().overlapColliders;
    EXPECT_EQ(OverlapNames(engine::kAllLayers), (std::vector<std::string>{"Target"}));
    EXPECT_EQ(found.size(), static_cast<size_t>(kPosts + 1));
    // A lower bound, since a query over all layers may also measure colliders that prove to be
    // outside the sphere.
    EXPECT_GE(counts().overlapColliders - before, static_cast<uint64_t>(kPosts + 1));

    // The layers are read again after an object changes layer, and after a collider joins.
    world.Find("Post")->SetLayer(8);
    auto& late = SpawnBox(world, "Late", {0, 3, -22}, {0.5f, 0.5f, 0.5f}, 8);
    world.StepFrame();
    // Queried directly, because OverlapNames would drop the post that has just moved to layer 8.
    Physics(world).OverlapSphere({0, 3, -21}, 4, LayerBit(8), found);
    std::vector<std::string> names;
    for (Collider* c : found) names.push_back(c->gameObject().name());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Late", "Post", "Target"}));
    // A disabled one is out at once.
    late.SetEnabled(false);
    // No frame is stepped after the disabling. The moved post is still on layer 8, but
    // OverlapNames leaves it out of the names.
    EXPECT_EQ(OverlapNames(LayerBit(8)), (std::vector<std::string>{"Target"}));
}

}  // namespace
