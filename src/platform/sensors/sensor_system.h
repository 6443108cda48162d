// sensor_system.h — pulses every enabled sensor once a frame, after the physics steps (frame step
// 5, even at time scale 0), once physics has caught up with this frame's moves.
#pragma once

#include <vector>

#include "platform/core/facility.h"

namespace engine {

class PhysicsWorld;
class Sensor;
class World;

class SensorSystem : public Facility {
public:
    explicit SensorSystem(World& world);
    int Order() const override { return -90; }  // after PhysicsWorld
    void AfterPhysics() override;

    void Add(Sensor& sensor);
    void Remove(Sensor& sensor);

private:
    PhysicsWorld& physics_;
    std::vector<Sensor*> sensors_;  // null where one left during a pulse
    bool pulsing_ = false;
};

}  // namespace engine
