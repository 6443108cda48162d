/*
 * Finds the parts of the player rig once, in Start, and gives other components access to them
 * through Instance. The getters return null when a part is unset or gone, so callers check before
 * use. ChangeState and the move methods skip whatever is missing. TeleportToSpawnRoom switches
 * control off and leaves it off, so a caller has to restore it.
 */
#include "game/player_manager.h"

#include "platform/core/game_object.h"
#include "platform/player/camera_look.h"
#include "platform/player/first_person_controller.h"
#include "platform/sensors/ray_sensor.h"

engine::Ref<PlayerManager> PlayerManager::instance_;

void PlayerManager::Awake() {
    instance_ = this;
}

void PlayerManager::Start() {
    engine::GameObject* rig = player.Get();
    // With no player set, the cached references stay empty and the rig getters return null.
    if (!rig) return;
    raySensor = rig->GetComponentInChildren<engine::RaySensor>();
    movementController = rig->GetComponent<engine::FirstPersonController>();
    cameraLook = movementController
                     ? movementController->gameObject().GetComponent<engine::CameraLook>()
                     : nullptr;
    engine::Transform* head = rig->transform().GetChild(0);
    playerHead = head ? &head->gameObject() : nullptr;
}

engine::Transform* PlayerManager::PlayerTransform() const {
    engine::GameObject* rig = player.Get();
    return rig ? &rig->transform() : nullptr;
}

engine::Transform* PlayerManager::PlayerHead() const {
    engine::GameObject* head = playerHead.Get();
    return head ? &head->transform() : nullptr;
}

void PlayerManager::ChangeState(bool isEnabled) {
    if (auto* c = movementController.Get()) c->SetEnabled(isEnabled);
    if (auto* c = cameraLook.Get()) c->SetEnabled(isEnabled);
    // The tag goes with control: volumes that look for "Player", such as TriggerLights, ignore the
    // player while control is off.
    if (engine::GameObject* rig = player.Get()) rig->SetTag(isEnabled ? "Player" : "Untagged");
}

void PlayerManager::TeleportToSpawnRoom() {
    ChangeState(false);
    // With no spawn point the player stays in place, but control is already off.
    if (engine::GameObject* spawn = playerSpawnPoint.Get()) ChangeToPosition(&spawn->transform());
}

void PlayerManager::ChangeToPosition(engine::Transform* targetTransform) {
    engine::GameObject* rig = player.Get();
    if (!rig || !targetTransform) return;
    rig->transform().SetPositionAndRotation(
        targetTransform->position(), engine::EulerToQuaternion(targetTransform->eulerAngles()));
}

void PlayerManager::Reflect(engine::TypeBuilder<PlayerManager>& type) {
    type.Order(-100);  // the rig is cached before the game manager starts
    type.Field("player", &PlayerManager::player);
    type.Field("playerSpawnPoint", &PlayerManager::playerSpawnPoint);
    type.Method("ChangeState", &PlayerManager::ChangeState);
    type.Method("TeleportToSpawnRoom", &PlayerManager::TeleportToSpawnRoom);
    type.Method("ChangeToPosition", &PlayerManager::ChangeToPosition);
}

ENGINE_REGISTER_TYPE(PlayerManager)
