// Transforms: the one Euler convention (q = yaw(y) * pitch(x) * roll(z), degrees, read back in
// [0, 360)), look directions, re-parenting with and without keeping the world pose, and the world
// pose of nested objects.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/testing/headless_world.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

constexpr float kEps = 1e-4f;

::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float eps = kEps) {
    if (std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps && std::abs(a.z - b.z) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs ("
                                         << b.x << ", " << b.y << ", " << b.z << ")";
}

// Angle between two rotations, in degrees.
float DegreesApart(const Quaternion& a, const Quaternion& b) {
    float d = std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))));
    return glm::degrees(2 * std::acos(d));
}

TEST(Euler, ComposesYawThenPitchThenRollInDegrees) {
    const float c30 = std::cos(glm::radians(30.0f)), s30 = 0.5f;
    struct Case {
        Vector3 euler, forward, up;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{0, 90, 0}, {-1, 0, 0}, {0, 1, 0}},           // yaw turns about +Y
        {{90, 0, 0}, {0, 1, 0}, {0, 0, 1}},            // positive pitch looks up
        {{0, 0, 90}, {0, 0, -1}, {-1, 0, 0}},          // roll turns about the look axis
        {{30, 90, 0}, {-c30, s30, 0}, {s30, c30, 0}},  // pitched, then yawed
        {{0, 90, 90}, {-1, 0, 0}, {0, 0, 1}},          // rolled, then yawed
        {{30, 0, 90}, {0, s30, -c30}, {-1, 0, 0}},     // rolled, then pitched
    };
    for (const Case& c : cases) {
        Quaternion q = engine::EulerToQuaternion(c.euler);
        EXPECT_TRUE(Near(q * engine::kForward, c.forward))
            << c.euler.x << " " << c.euler.y << " " << c.euler.z;
        EXPECT_TRUE(Near(q * engine::kUp, c.up))
            << c.euler.x << " " << c.euler.y << " " << c.euler.z;
    }
}

TEST(Euler, ReadsBackTheSameRotationWithEachAngleIn0To360) {
    struct Case {
        Vector3 in, out;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-30, -45, -10}, {330, 315, 350}},
        {{0, -90, 0}, {0, 270, 0}},
        {{45, 370, 725}, {45, 10, 5}},
        {{-60, 180, -180}, {300, 180, 180}},
        {{0, 360, 0}, {0, 0, 0}},
        {{89.5f, 30, 10}, {89.5f, 30, 10}},
        {{89.8f, 30, 10}, {89.8f, 30, 10}},  // close to straight up: still exact
        {{-89.9f, 200, 45}, {270.1f, 200, 45}},
        {{120, 0, 0}, {60, 180, 180}},  // pitch past the vertical: the other triple
        {{90, 30, 10}, {90, 20, 0}},    // straight up: roll folds into yaw
        {{-90, 30, 10}, {270, 40, 0}},
    };
    for (const Case& c : cases) {
        Quaternion q = engine::EulerToQuaternion(c.in);
        Vector3 back = engine::QuaternionToEuler(q);
        SCOPED_TRACE(::testing::Message() << c.in.x << " " << c.in.y << " " << c.in.z);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0);
            EXPECT_LT(back[i], 360);
        }
        EXPECT_TRUE(Near(back, c.out, 0.01f));
        EXPECT_LT(DegreesApart(engine::EulerToQuaternion(back), q), 0.01f);
    }
}

TEST(Euler, TransformReadsBackWhatWasSet) {
    engine::testing::HeadlessWorld world;
    auto& go = world.CreateObject("Thing");
    go.transform().SetLocalEulerAngles({-20, -100, 5});
    EXPECT_TRUE(Near(go.transform().localEulerAngles(), {340, 260, 5}, 1e-3f));
    EXPECT_TRUE(Near(go.transform().eulerAngles(), {340, 260, 5}, 1e-3f));
}

TEST(TransformPose, ForwardIsMinusZRightIsXUpIsY) {
    engine::testing::HeadlessWorld world;
    engine::Transform& t = world.CreateObject("Camera").transform();
    EXPECT_TRUE(Near(t.forward(), {0, 0, -1}));
    EXPECT_TRUE(Near(t.right(), {1, 0, 0}));
    EXPECT_TRUE(Near(t.up(), {0, 1, 0}));
    t.RotateLocal(engine::kUp, 90);  // turn left
    EXPECT_TRUE(Near(t.forward(), {-1, 0, 0}));
    t.RotateLocal(engine::kRight, 90);  // then look up about its own right axis (world -Z)
    EXPECT_TRUE(Near(t.forward(), {0, 1, 0}));
    EXPECT_TRUE(Near(t.right(), {0, 0, -1}));
}

class Parenting : public ::testing::Test {
protected:
    void SetUp() override {
        parent = &world.CreateObject("Parent").transform();
        parent->SetLocalPosition({10, 0, 0});
        parent->SetLocalEulerAngles({0, 90, 0});
        parent->SetLocalScale({2, 2, 2});
        child = &world.CreateObject("Child").transform();
        child->SetLocalPosition({1, 2, 3});
        child->SetLocalEulerAngles({0, 45, 0});
    }
    engine::testing::HeadlessWorld world;
    engine::Transform* parent;
    engine::Transform* child;
};

TEST_F(Parenting, KeepingTheWorldPoseChangesTheLocalOne) {
    child->SetParent(parent, true);
    EXPECT_EQ(child->parent(), parent);
    EXPECT_TRUE(Near(child->position(), {1, 2, 3}));
    EXPECT_TRUE(Near(child->eulerAngles(), {0, 45, 0}, 1e-3f));
    EXPECT_TRUE(Near(child->lossyScale(), {1, 1, 1}));
    // (1,2,3) - (10,0,0), turned back by -90 about Y, halved.
    EXPECT_TRUE(Near(child->localPosition(), {-1.5f, 1, -4.5f}));
    EXPECT_TRUE(Near(child->localEulerAngles(), {0, 315, 0}, 1e-3f));

    child->SetParent(nullptr, true);
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_TRUE(Near(child->localPosition(), {1, 2, 3}));
    EXPECT_TRUE(Near(child->localEulerAngles(), {0, 45, 0}, 1e-3f));
    EXPECT_NE(world.Find("Child"), nullptr) << "a root again";
}

TEST_F(Parenting, WithoutKeepingTheWorldPoseTheLocalPoseRidesOnTheParent) {
    child->SetParent(parent, false);
    EXPECT_TRUE(Near(child->localPosition(), {1, 2, 3}));
    // (10,0,0) + yaw 90 of 2 * (1,2,3)
    EXPECT_TRUE(Near(child->position(), {16, 4, -2}));
    EXPECT_TRUE(Near(child->eulerAngles(), {0, 135, 0}, 1e-3f));
    EXPECT_EQ(world.Find("Child"), nullptr) << "no longer a root";
    EXPECT_EQ(world.Find("Parent/Child"), &child->gameObject());

    parent->SetParent(child, true);  // a cycle: refused
    EXPECT_EQ(parent->parent(), nullptr);
}

TEST_F(Parenting, NestedWorldPoseFollowsEveryAncestor) {
    auto& grandchild = world.CreateObject("Grandchild", child).transform();
    child->SetParent(parent, false);
    grandchild.SetLocalPosition({0, 0, -1});  // one step ahead of the child

    // Child faces yaw 90 + 45 = 135; its forward (-Z) in world is (-sin 135, 0, -cos 135).
    Vector3 ahead = Vector3(-std::sin(glm::radians(135.0f)), 0, -std::cos(glm::radians(135.0f)));
    EXPECT_TRUE(Near(grandchild.position(), Vector3(16, 4, -2) + 2.0f * ahead));
    EXPECT_TRUE(Near(grandchild.forward(), ahead));

    parent->SetLocalPosition({10, 5, 0});  // moving an ancestor moves the cached world pose
    EXPECT_TRUE(Near(grandchild.position(), Vector3(16, 9, -2) + 2.0f * ahead));

    grandchild.SetPosition({0, 0, 0});  // world pose setters go through every ancestor
    EXPECT_TRUE(Near(grandchild.position(), {0, 0, 0}));
    EXPECT_TRUE(Near(child->TransformPoint(child->InverseTransformPoint({3, -1, 7})), {3, -1, 7}));
    grandchild.SetRotation(engine::EulerToQuaternion({10, 20, 0}));
    EXPECT_TRUE(Near(grandchild.eulerAngles(), {10, 20, 0}, 1e-3f));
}

}  // namespace
