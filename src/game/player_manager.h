// player_manager.h — the way to the player rig: the view ray, the player's transform and head
// (the hold point of carried items), control on and off, and moves to the spawn point or to any
// other transform. The rig is built so that the head is the player's first child, the movement
// controller and the camera look sit on the player object, and the view ray is in its subtree.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class RaySensor;
class FirstPersonController;
class CameraLook;
}  // namespace engine

class PlayerManager : public engine::Component {
public:
    engine::Ref<engine::GameObject> player;
    engine::Ref<engine::GameObject> playerSpawnPoint;

    static PlayerManager* Instance() { return instance_.Get(); }
    engine::RaySensor* RaySensor() const { return raySensor.Get(); }
    engine::Transform* PlayerTransform() const;
    // Null once the head object is destroyed, like any reference to a destroyed object.
    engine::Transform* PlayerHead() const;

    // Control on (movement and look on, tagged "Player") or off (both off, "Untagged").
    void ChangeState(bool isEnabled);
    // Control off, then to the spawn point.
    void TeleportToSpawnRoom();
    // Moves and turns the player to the world pose of `targetTransform`, in one step.
    void ChangeToPosition(engine::Transform* targetTransform);

    static void Reflect(engine::TypeBuilder<PlayerManager>& type);

private:
    void Awake() override;
    void Start() override;

    static engine::Ref<PlayerManager> instance_;
    engine::Ref<engine::RaySensor> raySensor;
    engine::Ref<engine::FirstPersonController> movementController;
    engine::Ref<engine::CameraLook> cameraLook;
    engine::Ref<engine::GameObject> playerHead;  // the head's object: its transform is the head
};
