// End to end on the real game scene file: the dialer item into the machine beside Cell 3, the
// dialers turned into place open the cell door; a wrong sentence at the machine in Office A sends
// Morvane to investigate, the right one lifts the server-room door.
#include <gtest/gtest.h>

#include "enemy/enemy_ai.h"
#include "interaction/interactions_manager.h"
#include "interaction/item.h"
#include "platform/core/log.h"
#include "platform/cutscene/cutscene_player.h"
#include "platform/navigation/nav_agent.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/label.h"
#include "puzzles/dialer.h"
#include "support/game_scene.h"

namespace {

using engine::KeyCode;

using test::GameScene;

TEST(PuzzlesScene, TheDialerItemAndTheDialersInPlaceOpenCellThree) {
    GameScene s;
    s.WakeUp();
    const engine::Vector3 walkway{-11.3f, 0.9f, -9.3f};
    engine::Transform& door = s.Find("Level/Cell 3 Door/Door").transform();
    auto& bulb = test::Get<engine::MeshRenderer>(s.world, "Word Dialer/Bulb");
    EXPECT_FALSE(bulb.material.IsKeywordEnabled("_EMISSION"));
    EXPECT_NEAR(door.position().x, -10, 1e-3);  // shut across the doorway

    s.StandFacing(walkway, s.Find("Word Dialer/Insertion Point").transform().position());
    EXPECT_EQ(s.prompt().text, "Missing Item");
    EXPECT_EQ(s.prompt().color, engine::Color::Red());
    EXPECT_FALSE(s.Find("Word Dialer/Dialer 4").activeSelf());

    test::Get<Item>(s.world, "Items/Dialer").Interact();  // picked up behind the cafe counter
    s.LookAndUse(walkway, "Word Dialer/Insertion Point", "Use");
    EXPECT_TRUE(s.Find("Word Dialer/Dialer 4").activeSelf());
    EXPECT_EQ(InteractionsManager::Instance()->EquippedItem(), nullptr);
    EXPECT_EQ(s.log.Count("sound 'dialer_insert' plays once on 'Word Dialer/Insertion Point'"), 1);

    // Every dialer is in the view's reach; each is turned until it shows its word.
    for (int i = 1; i <= 6; ++i) {
        std::string path = "Word Dialer/Dialer " + std::to_string(i);
        auto& dialer = test::Get<Dialer>(s.world, path);
        for (int turn = 0; turn < 6 && !dialer.isMatched; ++turn) {
            s.LookAndUse(walkway, path, "Rotate");
            s.world.StepSeconds(0.8f);
        }
        EXPECT_TRUE(dialer.isMatched) << path;
        if (i < 6) {
            EXPECT_NEAR(door.localPosition().x, 2.36f, 1e-4) << "opened before " << path;
        }
    }
    EXPECT_TRUE(bulb.material.IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(s.log.Count("sound 'beep_success' plays once on 'Word Dialer/Insertion Point'"), 1);
    s.world.StepSeconds(3.6f);
    EXPECT_NEAR(door.localPosition().x, 3.36f, 1e-4);
    EXPECT_NEAR(door.position().x, -9, 1e-3);  // slid into the wall, off the doorway
    EXPECT_EQ(s.log.Count("sound 'cell_door' plays once on 'Level/Cell 3 Door/Door'"), 1);
}

TEST(PuzzlesScene, TheRightSentenceLiftsTheServerRoomDoorAndAWrongOneIsHeard) {
    GameScene s;
    s.WakeUp();
    const engine::Vector3 atMachine{-7.7f, 0.9f, 1.9f};
    const std::string machine = "Sentence Machine/";
    auto& display = test::Get<engine::Label>(s.world, "Sentence Display/Text");
    auto& morvane = test::Get<EnemyAi>(s.world, "Morvane");
    engine::Transform& door = s.Find("Level/Server Room Door/Door").transform();
    EXPECT_FALSE(s.Find("Sentence Display").activeInHierarchy());

    // Morvane in the main corridor: within the machine's noise, beyond sensing the player.
    test::Get<engine::NavAgent>(s.world, "Morvane").Warp({-2.0f, 0, -6.0f});
    ASSERT_EQ(morvane.currentState, EnemyAi::BehaviorType::Patrol);
    s.LookAndUse(atMachine, machine + "ME Button", "Press");
    EXPECT_TRUE(s.Find("Sentence Display").activeInHierarchy());  // shown at the machine
    EXPECT_EQ(display.text, "ME");
    s.LookAndUse(atMachine, machine + "ENTER Button", "Press");
    EXPECT_EQ(display.color, engine::Color::Red());
    s.world.StepSeconds(1);
    EXPECT_EQ(morvane.currentState, EnemyAi::BehaviorType::Investigate);  // the noise reached it
    s.LookAndUse(atMachine, machine + "DEL Button", "Press");
    EXPECT_EQ(display.text, "Correct sentence required!");

    for (const char* word : {"THE", "ABYSS", "NEVER", "FORGETS", "YOU"})
        s.LookAndUse(atMachine, machine + word + " Button", "Press");
    EXPECT_EQ(display.text, "THE ABYSS NEVER FORGETS YOU");
    EXPECT_NEAR(door.position().y, 1.1f, 1e-3);
    s.LookAndUse(atMachine, machine + "ENTER Button", "Press");
    EXPECT_EQ(s.log.Count("Passed"), 1);
    s.world.StepSeconds(2);
    EXPECT_NEAR(door.localPosition().y, 1.072f, 1e-4);
    EXPECT_NEAR(door.position().y, 3.3f, 1e-3);  // the doorway (2.2 m high) is clear
    EXPECT_EQ(
        s.log.Count("sound 'electronic_door_slide' plays once on 'Level/Server Room Door/Door'"),
        1);
}

}  // namespace
