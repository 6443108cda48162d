// raycast_hit.h — what a ray query reports about one collider it hit.
#pragma once

#include "platform/core/math.h"

namespace engine {

class Collider;
class GameObject;

struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;  // the collider's object
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 1, 0};  // surface normal at the point, facing the ray
    float distance = 0;       // from the ray's origin
};

}  // namespace engine
