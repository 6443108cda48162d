// game_scene.h — the real game scene, loaded as the runner loads it, with the moves end-to-end
// tests make: wait for the wake-up, stand the player facing something, use what is in view.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "game/game_manager.h"
#include "platform/core/log.h"
#include "platform/cutscene/cutscene_player.h"
#include "platform/ui/label.h"
#include "support/scene_fixture.h"

namespace test {

struct GameScene {
    engine::testing::HeadlessWorld world;
    engine::LogCapture log;
    GameScene() { LoadBuildScene(world, 2); }

    engine::GameObject& Find(const std::string& path) { return test::Find(world, path); }
    engine::Transform& player() { return Find("Player").transform(); }
    engine::Label& prompt() { return Get<engine::Label>(world, "HUD/Prompt"); }
    GameManager& game() { return Get<GameManager>(world, "Game"); }

    // Runs until the wake-up cutscene has given control back (the scene starts in the first frame).
    void WakeUp() {
        if (world.time().frameCount == 0) world.StepFrame();
        auto& wakeUp = Get<engine::CutscenePlayer>(world, "Cutscenes/Wake Up");
        for (int i = 0; i < 600 && (Find("Player").tag() != "Player" || wakeUp.isPlaying()); ++i)
            world.StepFrame();
        ASSERT_EQ(Find("Player").tag(), "Player");
        ASSERT_FALSE(game()._cantPause);
    }
    // Runs frames until `done` holds or `seconds` pass; the seconds it took.
    float StepUntil(const std::function<bool()>& done, float seconds) {
        float t = 0;
        while (!done() && t < seconds) {
            world.StepFrame();
            t += engine::testing::HeadlessWorld::kFrame;
        }
        return t;
    }
    // Stands the player at `at` with the view on `target`.
    void StandFacing(engine::Vector3 at, engine::Vector3 target) {
        engine::Vector3 d = target - at;
        float yaw = glm::degrees(std::atan2(-d.x, -d.z));
        player().SetPositionAndRotation(at, engine::EulerToQuaternion({0, yaw, 0}));
        float pitch =
            glm::degrees(std::atan2(target.y - (at.y + 0.7f), glm::length(glm::vec2(d.x, d.z))));
        Find("Player/Head").transform().SetLocalEulerAngles({pitch, 0, 0});
        world.StepFrames(3);
    }
    void Use() {
        world.Press(engine::KeyCode::Mouse0);
        world.StepFrame();
    }
    // Looks at the object at `path` from `at` and uses it, once its prompt reads `expected`.
    void LookAndUse(engine::Vector3 at, const std::string& path, const std::string& expected) {
        StandFacing(at, Find(path).transform().position());
        ASSERT_EQ(prompt().text, expected) << path;
        Use();
    }
};

}  // namespace test
