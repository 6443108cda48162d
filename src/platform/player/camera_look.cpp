/*
 * Turns look input into a view direction, with yaw on this object and pitch on its head. The two
 * are kept apart: yaw lives in the object's rotation, while pitch_ holds the clamped pitch, is
 * taken from the head on enable and is written back by Update and FaceTowards.
 */
#include "platform/player/camera_look.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/input.h"

namespace engine {

Transform* CameraLook::Head() const {
    if (GameObject* h = head.Get()) return &h->transform();
    return transform().GetChild(0);
}

void CameraLook::Awake() {
    if (!head) {
        if (Transform* h = transform().GetChild(0)) head = &h->gameObject();
    }
}

void CameraLook::OnEnable() {
    // Take over the pitch the head has now (a cutscene may have moved it while look was off).
    if (Transform* h = Head()) {
        float x = h->localEulerAngles().x;
        // Angles above 180 stand for negative pitch: 350 becomes -10 before the clamp, where it
        // would otherwise end at maxPitch.
        pitch_ = std::clamp(x > 180 ? x - 360 : x, minPitch, maxPitch);
    }
}

void CameraLook::Update() {
    Vector2 look = Input::lookDelta() * sensitivity;
    if (look.x != 0) transform().RotateLocal(kUp, -look.x);  // positive x turns right
    if (look.y != 0) {
        // The clamped sum is what is stored, so input past a limit does not pile up and reversing
        // moves the view at once.
        pitch_ = std::clamp(pitch_ + look.y, minPitch, maxPitch);
        if (Transform* h = Head()) h->SetLocalRotation(AngleAxis(pitch_, kRight));
    }
}

void CameraLook::FaceTowards(Transform* target) {
    Transform* h = Head();
    if (!target || !h) return;
    Vector3 eye = h->position();
    Vector3 to = target->position() - eye;
    float flat = glm::length(Vector2(to.x, to.z));
    // A target straight above or below gives no usable heading, so the yaw stays.
    if (flat > 1e-4f) {
        float yaw = glm::degrees(std::atan2(-to.x, -to.z));  // the view looks along -Z
        transform().SetRotation(AngleAxis(yaw, kUp));
    }
    pitch_ = std::clamp(glm::degrees(std::atan2(to.y, std::max(flat, 1e-4f))), minPitch, maxPitch);
    h->SetLocalRotation(AngleAxis(pitch_, kRight));
}

void CameraLook::Reflect(TypeBuilder<CameraLook>& type) {
    type.Field("head", &CameraLook::head);
    type.Field("sensitivity", &CameraLook::sensitivity).Range(0, 100);
    type.Field("minPitch", &CameraLook::minPitch).Range(-90, 0);
    type.Field("maxPitch", &CameraLook::maxPitch).Range(0, 90);
    type.Method("FaceTowards", &CameraLook::FaceTowards);
}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::CameraLook)
