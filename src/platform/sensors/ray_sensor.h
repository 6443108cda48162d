// ray_sensor.h — a ray from the object's position along its forward (-Z), `length` metres long,
// reporting what it passes through in ray order (nearest first):
//   detectedLayers  objects on these layers are reported
//   blockingLayers  objects on these layers stop the ray (and are reported only if they are also
//                   on a detected layer); with none, the ray sees through everything
// Objects on layer 0 (the default layer) are never reported, whatever the mask: only things put
// on a layer on purpose are sensed. They still block when layer 0 is a blocking layer. The
// sensor's own object and its descendants are not seen; triggers only with includeTriggers.
#pragma once

#include <vector>

#include "platform/physics/raycast_hit.h"
#include "platform/sensors/sensor.h"

namespace engine {

class RaySensor : public Sensor {
public:
    float length = 10;
    uint32_t blockingLayers = kNoLayers;
    bool includeTriggers = false;

    void Pulse(PhysicsWorld& physics) override;
    static void Reflect(TypeBuilder<RaySensor>& type);

private:
    std::vector<RaycastHit> hits_;
    std::vector<GameObject*> next_;
};

}  // namespace engine
