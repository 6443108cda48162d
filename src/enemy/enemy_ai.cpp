/*
 * Switches the enemy between three states by enabling and disabling the behaviour trees named
 * after them. Start must have gathered the trees first; from then on Chase, Investigate and Patrol
 * each set the animation speed and end in ChangeState. Attract and Chase record what the enemy is
 * after, and SetInvestigatePosition reads that record when it moves the point. Kill shuts
 * everything down for the cutscene, and ReEnable brings the enemy back on patrol.
 */
#include "enemy/enemy_ai.h"

#include "game/player_manager.h"
#include "interaction/door.h"
#include "interaction/interactions_manager.h"
#include "platform/ai/behaviour_tree.h"
#include "platform/animation/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/cutscene/cutscene_player.h"
#include "platform/navigation/nav_agent.h"
#include "platform/sensors/range_sensor.h"

namespace {
// The state's name is also the name of its trees.
const char* TreeName(EnemyAi::BehaviorType state) {
    // The enum's value is the index, so the names must stand in the enum's order: Investigate is 2
    // and gives names[2], "Investigate".
    return engine::EnumNames<EnemyAi::BehaviorType>::names[static_cast<int>(state)];
}
}  // namespace

const int EnemyAi::isIdleHash = engine::Animator::StringToHash("IsIdle");
const int EnemyAi::walkSpeedHash = engine::Animator::StringToHash("WalkSpeed");

void EnemyAi::Start() {
    agent = GetComponent<engine::NavAgent>();
    // The search for the animator begins at the agent, so without an agent there is none either
    // and Update does nothing.
    animator = agent ? agent->GetComponentInChildren<engine::Animator>() : nullptr;
    trees.clear();
    for (engine::BehaviourTree* tree : gameObject().GetComponents<engine::BehaviourTree>())
        trees.emplace_back(tree);
    // The initial state's trees run by their own configuration: nothing is started here.
}

void EnemyAi::Update() {
    engine::NavAgent* a = agent.Get();
    engine::Animator* anim = animator.Get();
    if (!a || !anim) return;
    // With the default threshold of 0.05 the enemy counts as idle below a speed of about 0.22, the
    // square root of 0.05.
    engine::Vector3 v = a->velocity();
    // Squared speed against the threshold: no square root every frame.
    anim->SetBool(isIdleHash, v.x * v.x + v.y * v.y + v.z * v.z < movementThreshold);
}

void EnemyAi::ChangeState(BehaviorType behaviorType) {
    // The old state's trees go off before the new one's go on, so trees of two states do not run
    // together. Entering the state it is already in turns the same trees off and on again, and
    // previousState then equals currentState.
    previousState = currentState;
    for (auto& ref : trees)
        if (engine::BehaviourTree* tree = ref.Get();
            tree && tree->treeName == TreeName(previousState))
            tree->SetEnabled(false);
    currentState = behaviorType;
    for (auto& ref : trees)
        if (engine::BehaviourTree* tree = ref.Get();
            tree && tree->treeName == TreeName(currentState))
            tree->SetEnabled(true);
}

void EnemyAi::Chase() {
    // Stays true after the chase ends, until a noise clears it, so an investigation that follows
    // goes to the player's position.
    targetIsPlayer = true;
    // This value goes to the animator alone; the agent's own speed is not changed here.
    if (engine::Animator* anim = animator.Get()) anim->SetFloat(walkSpeedHash, 1.55f);
    ChangeState(BehaviorType::Chase);
}

void EnemyAi::Investigate() {
    if (playerInRange) return;
    if (engine::Animator* anim = animator.Get()) anim->SetFloat(walkSpeedHash, 1.5f);
    ChangeState(BehaviorType::Investigate);
}

void EnemyAi::Patrol() {
    if (engine::Animator* anim = animator.Get()) anim->SetFloat(walkSpeedHash, 1.0f);
    // Kill switches the agent off, so it has to be on again before the patrol trees run.
    if (engine::NavAgent* a = agent.Get()) a->SetEnabled(true);
    ChangeState(BehaviorType::Patrol);
}

void EnemyAi::Attract(engine::Vector3 position) {
    // Target and position are stored before Investigate, so the trees it enables find this noise
    // already recorded.
    targetIsPlayer = false;
    noisePosition = position;
    Investigate();
}

void EnemyAi::SetPlayerRange(bool inRange) {
    // Changes no state by itself; it only makes Investigate return early while it is true.
    playerInRange = inRange;
}

void EnemyAi::SetInvestigatePosition() {
    engine::GameObject* point = investigatePointTransform.Get();
    if (!point) return;
    // Takes the player's position at the moment of the call, not a followed one. With no player to
    // be found the point stays where it was.
    if (targetIsPlayer) {
        PlayerManager* pm = PlayerManager::Instance();
        if (engine::Transform* player = pm ? pm->PlayerTransform() : nullptr)
            point->transform().SetPosition(player->position());
    } else {
        point->transform().SetPosition(noisePosition);
    }
}

void EnemyAi::OnDetectDoor() {
    engine::RangeSensor* sensor = interactionSensor.Get();
    if (!sensor) return;
    bool isOnPatrol = currentState == BehaviorType::Patrol;
    // A copy: a door that opens may change what the sensor lists.
    std::vector<engine::Ref<engine::GameObject>> detected = sensor->detections();
    // A reference whose object is gone gives null and is skipped, as is a detected object without
    // a Door.
    for (auto& ref : detected)
        if (engine::GameObject* go = ref.Get())
            if (Door* door = go->GetComponent<Door>()) door->EnemyOpen(isOnPatrol);
}

void EnemyAi::Kill() {
    if (currentState == BehaviorType::Patrol) return;  // a patrolling enemy never captures
    // The agent and the trees of every state stop, so neither steers the enemy during the
    // cutscene. currentState keeps its value, and the enemy stays still until something such as
    // ReEnable starts it again.
    if (engine::NavAgent* a = agent.Get()) a->SetEnabled(false);
    for (auto& ref : trees)
        if (engine::BehaviourTree* tree = ref.Get()) tree->SetEnabled(false);
    if (InteractionsManager* im = InteractionsManager::Instance()) im->DropItem(false);
    if (engine::CutscenePlayer* cutscene = killCutscene.Get()) cutscene->Play();
}

void EnemyAi::ReEnable() {
    if (engine::NavAgent* a = agent.Get()) {
        // The agent is enabled before it is asked for a path. Patrol then turns on the patrol
        // trees alone, since Kill has left all of them off.
        a->SetEnabled(true);
        a->SearchPath();
    }
    Patrol();
}

void EnemyAi::Reflect(engine::TypeBuilder<EnemyAi>& type) {
    type.Field("investigatePointTransform", &EnemyAi::investigatePointTransform);
    type.Field("interactionSensor", &EnemyAi::interactionSensor);
    type.Field("killCutscene", &EnemyAi::killCutscene);
    type.Field("movementThreshold", &EnemyAi::movementThreshold);
    type.Field("currentState", &EnemyAi::currentState);
    type.Method("Chase", &EnemyAi::Chase);
    type.Method("Investigate", &EnemyAi::Investigate);
    type.Method("SetInvestigatePosition", &EnemyAi::SetInvestigatePosition);
    type.Method("Patrol", &EnemyAi::Patrol);
    type.Method("OnDetectDoor", &EnemyAi::OnDetectDoor);
    type.Method("Kill", &EnemyAi::Kill);
    type.Method("ReEnable", &EnemyAi::ReEnable);
    type.Method("Attract", &EnemyAi::Attract);
    type.Method("SetPlayerRange", &EnemyAi::SetPlayerRange);
    // A condition for the Investigate tree: after a chase the point is where the player was
    // last seen; only a noise needs it placed.
    type.Method("TargetIsPlayer", &EnemyAi::TargetIsPlayer);
}

ENGINE_REGISTER_TYPE(EnemyAi)
