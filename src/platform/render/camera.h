// camera.h — the view the renderer draws and the audio listener hears from: the object's world
// pose, looking along its -Z.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

class Camera : public Component {
public:
    float fieldOfView = 70;  // vertical, degrees
    float nearClip = 0.05f;
    float farClip = 80;
    Color background{0.01f, 0.012f, 0.02f, 1};

    static void Reflect(TypeBuilder<Camera>& type);
};

}  // namespace engine
