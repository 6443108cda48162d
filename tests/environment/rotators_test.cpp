/*
 * Checks two ways of turning an object: a steady spin about a local axis, and an eased swing
 * between two sets of angles. The spin adds up frame by frame in scaled time, while the swing is
 * worked out from the global clock, so its angle depends on the total time run and not on when the
 * object appeared. Frames of fixed length make the expected angles exact enough to compare.
 */
#include <gtest/gtest.h>

#include "environment/object_rotate.h"
#include "environment/rotate_object.h"
#include "platform/testing/headless_world.h"

namespace {

using engine::Vector3;
using engine::testing::HeadlessWorld;

TEST(RotateObject, SpinsAboutItsOwnAxisByScaledTime) {
    HeadlessWorld world;
    auto& fan = world.Spawn<RotateObject>("Fan", [](RotateObject& r) {
        r.rotationSpeed = 90;
        r.vectorAxis = {0, 2, 0};  // only the direction counts
    });
    fan.transform().SetLocalEulerAngles({90, 0, 0});  // tilted: the axis is the object's own
    auto& still = world.Spawn<RotateObject>("Still", [](RotateObject& r) {
        r.vectorAxis = {0, 0, 0};
    });
    world.StartScene();
    engine::Quaternion start = fan.transform().localRotation();
    world.StepFrames(60, 1.0f / 60);  // one second
    // Multiplying on the right turns about the object's own tilted y axis; on the left it would be
    // the world's. The axis length of 2 must not double the 90 degrees.
    engine::Quaternion expected = start * engine::AngleAxis(90, {0, 1, 0});
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1 and
    // only its size is compared.
    EXPECT_NEAR(std::abs(glm::dot(fan.transform().localRotation(), expected)), 1, 1e-4);
    EXPECT_NEAR(
        std::abs(glm::dot(still.transform().localRotation(), engine::Quaternion(1, 0, 0, 0))), 1,
        1e-6);
    engine::Time::SetTimeScale(0);
    engine::Quaternion frozen = fan.transform().localRotation();
    world.StepFrames(30);
    EXPECT_NEAR(std::abs(glm::dot(fan.transform().localRotation(), frozen)), 1, 1e-6);
}

// The clock times speed runs 0 to 1 and back, and each value t is eased as 3t² - 2t³. At 0.5 s, t
// is 0.25 and s is 0.1875 - 0.03125 = 0.15625, a pitch of 6.25 degrees. At 3 s, t has come back to
// 0.5, giving 20.
TEST(ObjectRotate, SwingFollowsTheGlobalClockWithEasedEnds) {
    // speed 0.5: s at 0, 0.5, 1, 1.5, 2, 2.5, 3, 4 s is 0, .15625, .5, .84375, 1, .84375, .5, 0.
    const std::vector<std::pair<double, float>> table = {
        {0.5, 0.15625f}, {1, 0.5f}, {1.5, 0.84375f}, {2, 1}, {2.5, 0.84375f}, {3, 0.5f}, {4, 0}};
    HeadlessWorld world;
    auto& lamp = world.Spawn<ObjectRotate>("Lamp", [](ObjectRotate& o) {
        o.endAngles = {40, 0, 0};
    });
    world.StartScene();
    double previous = 0;
    for (auto [seconds, s] : table) {
        world.StepFrames(static_cast<int>(std::lround((seconds - previous) * 100)), 0.01f);
        previous = seconds;
        SCOPED_TRACE(seconds);
        float pitch = lamp.transform().eulerAngles().x;
        EXPECT_NEAR(pitch, 40 * s, 0.05f);
    }
}

TEST(ObjectRotate, AnglesBlendAsVectorsNotWrappedAt360) {
    // (0, 350, 0) to (0, 10, 0) point the same way: the length runs from 350 down to 10.
    Vector3 mid = ObjectRotate::SlerpAngles({0, 350, 0}, {0, 10, 0}, 0.5f);
    EXPECT_NEAR(mid.y, 180, 1e-3);
    EXPECT_NEAR(mid.x, 0, 1e-4);
    Vector3 quarter = ObjectRotate::SlerpAngles({90, 0, 0}, {0, 90, 0}, 0.5f);
    // Both lengths are 90, so the result keeps that length and each part is about 63.6; a straight
    // blend would give 45.
    EXPECT_NEAR(quarter.x, 90 * std::sqrt(0.5f), 1e-3);  // the direction turns along the arc
    EXPECT_NEAR(quarter.y, 90 * std::sqrt(0.5f), 1e-3);
}

TEST(ObjectRotate, ASceneLoadedLaterStartsMidSwingAndSpeedZeroHolds) {
    HeadlessWorld world;
    world.StepFrames(100, 0.01f);  // a second of game time before this scene
    auto& lamp = world.Spawn<ObjectRotate>("Lamp", [](ObjectRotate& o) {
        o.endAngles = {40, 0, 0};
    });
    auto& held = world.Spawn<ObjectRotate>("Held", [](ObjectRotate& o) {
        o.endAngles = {40, 0, 0};
        o.speed = 0;
    });
    held.transform().SetLocalEulerAngles({10, 0, 0});
    world.StartScene();
    world.StepFrame(0.01f);
    EXPECT_NEAR(lamp.transform().eulerAngles().x, 40 * 0.5f, 0.3f);  // s(1 s) = 0.5
    world.StepFrames(50, 0.01f);
    // At speed zero the object keeps the 10 degrees it was given and is not pulled to the start of
    // its swing.
    EXPECT_NEAR(held.transform().eulerAngles().x, 10, 1e-3);
}

}  // namespace
