// door.h — an ordinary hinged door. Using it swings the hinge (its parent object) open or shut
// over a second; a locked door only jolts down and back with a budge. The enemy opens closed doors
// in its way, but while it patrols it only marks them open.
#pragma once

#include "interaction/i_interactable.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class AudioSource;
class BoxCollider;
}  // namespace engine

class Door : public engine::Component, public Interfaces::IInteractable {
public:
    float angle = 0;
    bool isLocked = false;

    void Interact() override;
    void ShowText(engine::Label& text) override;
    void EnemyOpen(bool isOnPatrol);
    bool isOpen() const { return isOpen_; }

    static void Reflect(engine::TypeBuilder<Door>& type);

private:
    void Start() override;
    void ChangeState();
    void Open();
    void Close();
    void Swing(float degrees, const char* sound);
    void Rattle();
    void OnSwingEnd();

    engine::Ref<engine::BoxCollider> boxCollider;
    engine::Ref<engine::AudioSource> audioSource;
    engine::Transform* hinge = nullptr;
    bool isOpen_ = false;
};
