// camera_look.h — first-person look: the look axes turn the body (yaw, about its own up axis)
// and tilt the head (pitch, clamped). Sits on the player object; the head is its first child
// unless set. Switched with the component's enabled flag.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

class CameraLook : public Component {
public:
    Ref<GameObject> head;   // empty: the player's first child
    float sensitivity = 1;  // multiplier on the look axes (degrees)
    float minPitch = -80;
    float maxPitch = 80;

    float pitch() const { return pitch_; }
    // Turns the body and tilts the head at once so the view looks at `target` (a cutscene turning
    // the player to face something); works with the look switched off too.
    void FaceTowards(Transform* target);
    static void Reflect(TypeBuilder<CameraLook>& type);

private:
    void Awake() override;
    void OnEnable() override;
    void Update() override;
    Transform* Head() const;

    float pitch_ = 0;
};

}  // namespace engine
