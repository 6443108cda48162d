#include <gtest/gtest.h>

#include "spine_fixture.h"

namespace {

using test::Spine;

TEST(PlayerManager, CachesTheRigAtSceneStart) {
    Spine s(true);
    s.world.StartScene();
    EXPECT_EQ(s.pm->RaySensor(), s.head.GetComponent<engine::RaySensor>());
    EXPECT_EQ(s.pm->PlayerHead(), &s.head.transform());
    EXPECT_EQ(s.pm->PlayerTransform(), &s.player.transform());
}

// The head is handed out like any reference to an object: none once it is destroyed, also
// after its memory has gone at the end of the frame, and the interaction loop goes on without it.
TEST(PlayerManager, TheHeadReadsAsNoneOnceItIsDestroyed) {
    Spine s(true);
    s.world.StartScene();
    ASSERT_EQ(s.pm->PlayerHead(), &s.head.transform());
    engine::Destroy(s.head);
    EXPECT_EQ(s.pm->PlayerHead(), nullptr);
    s.world.StepFrames(3);
    EXPECT_EQ(s.pm->PlayerHead(), nullptr);
}

TEST(PlayerManager, ControlComesBackWithOneChangeStateAfterSeveralOffs) {
    Spine s(true);
    s.world.StartScene();
    s.pm->ChangeState(false);
    s.pm->ChangeState(false);
    EXPECT_EQ(s.player.tag(), "Untagged");
    s.pm->ChangeState(true);
    EXPECT_TRUE(s.controller().enabled());
    EXPECT_TRUE(s.look().enabled());
    EXPECT_EQ(s.player.tag(), "Player");
}

TEST(PlayerManager, TeleportToSpawnRoomLeavesThePlayerAtTheSpawnPoseWithoutControl) {
    Spine s(true);
    s.world.StartScene();
    s.pm->TeleportToSpawnRoom();
    EXPECT_NEAR(glm::distance(s.player.transform().position(), s.spawn.transform().position()), 0,
                1e-4);
    EXPECT_NEAR(std::abs(glm::dot(s.player.transform().rotation(), s.spawn.transform().rotation())),
                1, 1e-5);
    EXPECT_FALSE(s.controller().enabled());
    EXPECT_FALSE(s.look().enabled());
    EXPECT_EQ(s.player.tag(), "Untagged");
    // Control stays off: frames later the player is still where the spawn point is.
    s.world.input().SetMoveAxis({0, 1});
    s.world.StepFrames(30);
    EXPECT_NEAR(s.player.transform().position().x, s.spawn.transform().position().x, 0.01);
    EXPECT_NEAR(s.player.transform().position().z, s.spawn.transform().position().z, 0.01);
}

TEST(PlayerManager, ChangeToPositionTakesATargetRotatedAboutSeveralAxes) {
    Spine s(true);
    engine::GameObject& target = s.world.SpawnObject("Target");
    engine::GameObject& parent = s.world.SpawnObject("Target Parent");
    target.transform().SetParent(&parent.transform());
    parent.transform().SetLocalEulerAngles({0, 30, 0});
    target.transform().SetLocalPosition({1, 2, 3});
    target.transform().SetLocalEulerAngles({20, 45, 10});
    s.world.StartScene();
    glm::vec3 headLocal = s.head.transform().localPosition();
    glm::vec3 scale = s.player.transform().localScale();

    s.pm->ChangeToPosition(&target.transform());
    EXPECT_NEAR(glm::distance(s.player.transform().position(), target.transform().position()), 0,
                1e-4);
    EXPECT_NEAR(std::abs(glm::dot(s.player.transform().rotation(), target.transform().rotation())),
                1, 1e-5);
    EXPECT_EQ(s.head.transform().localPosition(), headLocal);
    EXPECT_EQ(s.player.transform().localScale(), scale);
    // The body goes along: physics does not pull the player back.
    s.world.StepFrames(5);
    EXPECT_NEAR(glm::distance(
                    glm::vec2(s.player.transform().position().x, s.player.transform().position().z),
                    glm::vec2(target.transform().position().x, target.transform().position().z)),
                0, 0.05f);
}

}  // namespace

namespace {

TEST(CameraLook, FaceTowardsTurnsTheBodyAndTiltsTheHeadAtTheTarget) {
    test::Spine s(true);
    engine::GameObject& face = s.world.SpawnObject("Face");
    face.transform().SetLocalPosition({3 + 2, 1.6f + 2, 3});  // to the right and up, at 45 degrees
    s.world.StartScene();
    s.look().SetEnabled(false);  // a cutscene turns the player with the look off
    s.look().FaceTowards(&face.transform());
    engine::Vector3 view = s.head.transform().forward();
    engine::Vector3 want =
        glm::normalize(face.transform().position() - s.head.transform().position());
    EXPECT_NEAR(glm::dot(view, want), 1, 1e-4);
    EXPECT_NEAR(s.look().pitch(), 45, 1e-3);
}

}  // namespace
