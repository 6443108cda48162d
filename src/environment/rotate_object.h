// rotate_object.h — spins its object at a constant speed about an axis of its own, from the
// start of the scene and without end (a ceiling fan).
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class RotateObject : public engine::Component {
public:
    float rotationSpeed = 30;             // degrees per second of scaled time
    engine::Vector3 vectorAxis{0, 0, 0};  // in the object's local space; only its direction counts

    static void Reflect(engine::TypeBuilder<RotateObject>& type);

private:
    void Awake() override;
    void Start() override;
    engine::Sequence Spin();

    engine::Transform* ownTransform = nullptr;
};
