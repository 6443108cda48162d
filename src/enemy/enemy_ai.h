// enemy_ai.h — the enemy's behaviour state. Its conduct is scene content, as behaviour trees on
// its object named after the states ("Chase", "Patrol", "Investigate"); this switches which of
// them run, keeps the animator in step with the navigation agent, places the investigate point,
// opens the doors the enemy meets and captures the player. A noise that reaches it sends it to
// investigate, unless the player is already within its range.
#pragma once

#include <vector>

#include "noise/i_noise_attractable.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class Animator;
class BehaviourTree;
class CutscenePlayer;
class NavAgent;
class RangeSensor;
}  // namespace engine

class EnemyAi : public engine::Component, public Interfaces::INoiseAttractable {
public:
    enum class BehaviorType { Chase = 0, Patrol = 1, Investigate = 2 };

    engine::Ref<engine::GameObject> investigatePointTransform;
    engine::Ref<engine::RangeSensor> interactionSensor;
    engine::Ref<engine::CutscenePlayer> killCutscene;
    float movementThreshold = 0.05f;
    BehaviorType currentState = BehaviorType::Patrol;

    void Chase();
    void Investigate();
    void SetInvestigatePosition();
    void Patrol();
    void OnDetectDoor();
    void Kill();
    void ReEnable();
    void Attract(engine::Vector3 position) override;
    void SetPlayerRange(bool inRange);

    BehaviorType PreviousState() const { return previousState; }
    bool PlayerInRange() const { return playerInRange; }
    bool TargetIsPlayer() const { return targetIsPlayer; }
    engine::Vector3 NoisePosition() const { return noisePosition; }

    static void Reflect(engine::TypeBuilder<EnemyAi>& type);

private:
    void Start() override;
    void Update() override;
    void ChangeState(BehaviorType behaviorType);

    // The animator's parameter ids, hashed once for the class.
    static const int isIdleHash;
    static const int walkSpeedHash;

    BehaviorType previousState = BehaviorType::Patrol;
    std::vector<engine::Ref<engine::BehaviourTree>> trees;
    engine::Ref<engine::NavAgent> agent;
    engine::Ref<engine::Animator> animator;
    bool playerInRange = false;
    engine::Vector3 noisePosition{0, 0, 0};
    bool targetIsPlayer = false;
};

template <>
struct engine::EnumNames<EnemyAi::BehaviorType> {
    static constexpr const char* names[] = {"Chase", "Patrol", "Investigate"};
};
