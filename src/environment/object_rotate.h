// object_rotate.h — swings its object back and forth between the world angles it starts with and
// `endAngles`, easing at both ends, on the game's global clock (a hanging lamp).
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class ObjectRotate : public engine::Component {
public:
    engine::Vector3 endAngles{0, 0, 0};  // world Euler degrees at the far end of the swing
    float speed = 0.5f;                  // one swing out and back takes 2 / speed seconds

    // The angle triple at swing fraction s (0 start .. 1 end): the vectors' directions turn along
    // the shortest arc and their lengths blend linearly.
    static engine::Vector3 SlerpAngles(engine::Vector3 from, engine::Vector3 to, float s);
    static void Reflect(engine::TypeBuilder<ObjectRotate>& type);

private:
    void Start() override;
    void Update() override;

    engine::Vector3 startAngles{0, 0, 0};
};
