// End to end on the real game scene file: wake up, walk, look at the cell door, read its prompt,
// use it, pause and resume.
#include "support/game_scene.h"

#include <gtest/gtest.h>

#include "enemy/enemy_ai.h"
#include "game/game_manager.h"
#include "interaction/door.h"
#include "interaction/interactions_manager.h"
#include "interaction/item.h"
#include "platform/core/log.h"
#include "platform/cutscene/cutscene_player.h"
#include "platform/navigation/nav_agent.h"
#include "platform/script/input_script.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"

namespace {

using engine::KeyCode;

using test::GameScene;

TEST(GameScene, WakesUpThenWalksLooksUsesAndPauses) {
    GameScene s;
    s.world.StepFrame();
    EXPECT_TRUE(s.game()._cantPause);  // the wake-up blocks pausing
    s.world.Press(KeyCode::Escape);
    s.world.StepFrame();
    EXPECT_FALSE(s.game().IsPaused());
    s.WakeUp();

    // Walk: forward under the move axis, towards the cell door.
    engine::Vector3 start = s.player().position();
    s.world.input().SetMoveAxis({0, 1});
    s.world.StepFrames(30);
    s.world.input().SetMoveAxis({0, 0});
    s.world.StepFrames(10);
    engine::Vector3 walked = s.player().position() - start;
    EXPECT_GT(glm::length(glm::vec2(walked.x, walked.z)), 0.6f);

    // The door is under the view: its prompt is in the label.
    EXPECT_EQ(s.prompt().text, "Open");
    auto& door = test::Get<Door>(s.world, "Level/Cell 1 Door/Hinge/Leaf");
    engine::Transform& hinge = test::Find(s.world, "Level/Cell 1 Door/Hinge").transform();
    engine::Quaternion closed = hinge.localRotation();
    s.world.Press(KeyCode::Mouse0);
    s.world.StepFrames(70);
    EXPECT_TRUE(door.isOpen());
    float turned = glm::degrees(glm::angle(glm::inverse(closed) * hinge.localRotation()));
    EXPECT_NEAR(turned, door.angle, 0.5f);

    // Look: turning right turns the body about its up axis.
    float yaw = s.player().eulerAngles().y;
    s.world.input().AddLookDelta({30, 0});
    s.world.StepFrame();
    EXPECT_NEAR(engine::WrapDegrees(yaw - s.player().eulerAngles().y), 30, 0.5f);

    // Pause and resume.
    s.world.Press(KeyCode::Escape);
    s.world.StepFrame();
    EXPECT_TRUE(s.game().IsPaused());
    EXPECT_TRUE(test::Get<engine::Canvas>(s.world, "Pause Screen").enabled());
    EXPECT_EQ(engine::Time::timeScale(), 0);
    test::Get<engine::Button>(s.world, "Pause Screen/Resume Button").Press();
    EXPECT_FALSE(s.game().IsPaused());
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

}  // namespace

namespace {

TEST(GameScene, PickUpDropItSoundsAndItsNoiseDrawsMorvaneThenOpenTheDoor) {
    GameScene s;
    engine::LogCapture log;
    auto& morvane = test::Get<EnemyAi>(s.world, "Morvane");
    auto& can = test::Get<Item>(s.world, "Items/Cell Can");
    engine::Transform& hinge = test::Find(s.world, "Level/Cell 1 Door/Hinge").transform();
    engine::Quaternion closed = hinge.localRotation();

    test::RunScript(s.world, "pick_drop_open.txt", 285);
    auto* hands = InteractionsManager::Instance();
    EXPECT_EQ(hands->EquippedItem(), &can);
    EXPECT_EQ(can.gameObject().layer(), 11);
    // Morvane in the walkway before the cells: near enough to hear the can (its noise grows
    // 0.6 m a frame), too far to sense the player.
    test::Get<engine::NavAgent>(s.world, "Morvane").Warp({-9.5f, 0, -9.2f});
    ASSERT_EQ(morvane.currentState, EnemyAi::BehaviorType::Patrol);

    test::RunScript(s.world, "pick_drop_open.txt", 355);
    EXPECT_EQ(hands->EquippedItem(), nullptr);
    EXPECT_GE(log.Count("sound 'land_can' plays once on 'Cell Can'"), 1);
    EXPECT_EQ(morvane.currentState, EnemyAi::BehaviorType::Investigate);

    test::RunScript(s.world, "pick_drop_open.txt", 500);
    EXPECT_EQ(log.Count("sound 'door_open' plays once on 'Level/Cell 1 Door'"), 1);
    float turned = glm::degrees(glm::angle(glm::inverse(closed) * hinge.localRotation()));
    EXPECT_NEAR(turned, 100, 0.5f);
}

}  // namespace

namespace {

TEST(GameScene, TheKeycardAtThePanelPlaysTheFinaleAndReturnsToTheMenu) {
    GameScene s;
    s.world.scenes().buildList[0] = "scenes/main_menu.json";
    s.WakeUp();
    s.StandFacing({15.3f, 0.9f, 6.6f}, {15.3f, 1.3f, 7.86f});
    EXPECT_EQ(s.prompt().text, "Needs Keycard");
    test::Get<Item>(s.world, "Items/Keycard").Interact();
    s.world.StepFrame();
    EXPECT_EQ(s.prompt().text, "Use");
    s.world.Press(KeyCode::Mouse0);
    s.world.StepFrame();
    EXPECT_EQ(InteractionsManager::Instance()->EquippedItem(), nullptr);  // the card is used up
    EXPECT_TRUE(test::Get<engine::CutscenePlayer>(s.world, "Cutscenes/Finale").isPlaying());
    s.world.StepSeconds(4);
    EXPECT_TRUE(test::Find(s.world, "HUD/Escaped").activeSelf());
    // The view has left the panel for the doors: it passes between their frames (x 11.5 to
    // 14.5 where they stand, z 8) out into the yard.
    const engine::Transform& head = s.Find("Player/Head").transform();
    const engine::Vector3 eye = head.position(), ahead = head.forward();
    ASSERT_GT(ahead.z, 0.1f) << "facing out of the lobby";
    const float through = eye.x + ahead.x * (8 - eye.z) / ahead.z;
    EXPECT_GT(through, 11.5f);
    EXPECT_LT(through, 14.5f);
    // Seen from before them, not edge on from the panel beside them: the dawn fills the view.
    EXPECT_GT(eye.x, 11.5f);
    EXPECT_LT(eye.x, 14.5f);
    EXPECT_GT(glm::normalize(glm::vec2(ahead.x, ahead.z)).y, 0.9f) << "square to the doors";
    s.world.StepSeconds(4);
    EXPECT_EQ(s.world.scenes().activeIndex, 0);
}

// The panel's green reader light is what shows it for a reader on the lobby's dark wall: it
// lies on the face the player walks up to, not behind it in the wall.
TEST(GameScene, TheKeycardPanelsLightFacesThePlayerAtIt) {
    GameScene s;
    const engine::Transform& panel = s.Find("Keycard Panel").transform();
    const engine::Transform& light = s.Find("Keycard Panel/Reader Light").transform();
    // In the panel's own frame, its faces at z = +-0.5.
    const float player = panel.InverseTransformPoint({15.3f, 1.6f, 6.6f}).z;  // using it
    const float reader = panel.InverseTransformPoint(light.position()).z;
    EXPECT_LT(player, -0.5f);
    EXPECT_LT(reader, -0.5f) << "the light stands out of the panel's face towards the player";
}

TEST(GameScene, ANoteOnTheCellWallOpensAndClosesWithItsButton) {
    GameScene s;
    s.WakeUp();
    s.StandFacing({-17.6f, 0.9f, -13.6f}, {-17.6f, 1.45f, -14.88f});
    EXPECT_EQ(s.prompt().text, "Open");
    s.world.Press(KeyCode::Mouse0);
    s.world.StepFrame();
    EXPECT_TRUE(test::Get<engine::Canvas>(s.world, "Notes Screen").enabled());
    EXPECT_TRUE(test::Get<engine::Image>(s.world, "Notes Screen/Picture Day One").enabled());
    EXPECT_EQ(engine::Time::timeScale(), 0);
    test::Get<engine::Button>(s.world, "Notes Screen/Close Button").Press();
    EXPECT_FALSE(test::Get<engine::Canvas>(s.world, "Notes Screen").enabled());
    EXPECT_EQ(engine::Time::timeScale(), 1);
}

}  // namespace

namespace {

TEST(GameScene, CrossingACorridorZoneShowsOneApparition) {
    GameScene s;
    s.WakeUp();
    auto& first = test::Get<engine::CutscenePlayer>(s.world, "Cutscenes/Morvane 1");
    auto& second = test::Get<engine::CutscenePlayer>(s.world, "Cutscenes/Morvane 2");
    s.player().SetPosition({-12.8f, 0.9f, -6.0f});
    s.world.StepFrames(5);
    s.player().SetPosition({-12.0f, 0.9f, -6.0f});  // into the zone
    s.world.StepFrames(5);
    EXPECT_EQ(first.isPlaying() + second.isPlaying(), 1);
}

}  // namespace
