/*
 * Keeps the enabled sensors and pulses them in the order they were added. Handlers may add or
 * remove sensors during a pass, which pulsing_ and the null entries allow for.
 */
#include "platform/sensors/sensor_system.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/physics/physics_world.h"
#include "platform/sensors/sensor.h"

namespace engine {

SensorSystem::SensorSystem(World& world) : physics_(world.GetFacility<PhysicsWorld>()) {}

void SensorSystem::AfterPhysics() {
    pulsing_ = true;
    // Sensors added by a handler wait for the next frame.
    size_t n = sensors_.size();
    // Goes by index because an Add during the pass may move the vector's storage.
    for (size_t i = 0; i < n; ++i)
        if (Sensor* s = sensors_[i]) s->Pulse(physics_);
    pulsing_ = false;
    sensors_.erase(std::remove(sensors_.begin(), sensors_.end(), nullptr), sensors_.end());
}

void SensorSystem::Add(Sensor& sensor) {
    if (std::find(sensors_.begin(), sensors_.end(), &sensor) == sensors_.end())
        sensors_.push_back(&sensor);
}

void SensorSystem::Remove(Sensor& sensor) {
    auto it = std::find(sensors_.begin(), sensors_.end(), &sensor);
    if (it == sensors_.end()) return;
    // Erasing here would shift later sensors down and make the running loop skip one, so the slot
    // is emptied and AfterPhysics removes it at the end.
    if (pulsing_)
        *it = nullptr;
    else
        sensors_.erase(it);
}

}  // namespace engine
