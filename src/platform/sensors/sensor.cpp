/*
 * Holds the detection list the sensors share and turns each new list into events. Enabling joins
 * the SensorSystem, whose pulses end in Commit; disabling leaves it and clears the list.
 */
#include "platform/sensors/sensor.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/sensors/sensor_system.h"

namespace engine {

bool Sensor::IsDetected(const GameObject& object) const {
    for (const auto& d : detections_)
        if (d.Get() == &object) return true;
    return false;
}

void Sensor::OnEnable() {
    gameObject().world().GetFacility<SensorSystem>().Add(*this);
}

void Sensor::OnDisable() {
    if (auto* system = gameObject().world().FindFacility<SensorSystem>()) system->Remove(*this);
    detections_.clear();
}

void Sensor::Commit(std::span<GameObject* const> next) {
    // Sorted copies serve the lookups by binary search, while `next` keeps its nearest-first order
    // for detections_. Going from A, B to B, C puts A in lost_ and C in found_; a mere change of
    // order raises nothing.
    sortedNext_.assign(next.begin(), next.end());
    std::sort(sortedNext_.begin(), sortedNext_.end());
    sortedPrevious_.clear();
    lost_.clear();
    found_.clear();
    for (const Ref<GameObject>& d : detections_) {
        GameObject* g = d.Get();
        if (!g) continue;  // destroyed: nothing to tell
        sortedPrevious_.push_back(g);
        if (!std::binary_search(sortedNext_.begin(), sortedNext_.end(), g)) lost_.push_back(d);
    }
    std::sort(sortedPrevious_.begin(), sortedPrevious_.end());
    for (GameObject* g : next)
        if (!std::binary_search(sortedPrevious_.begin(), sortedPrevious_.end(), g))
            found_.emplace_back(g);
    // The list is replaced before the events go out, so a handler that asks IsDetected or
    // HasDetections gets the new state.
    detections_.clear();
    for (GameObject* g : next) detections_.emplace_back(g);

    // Handlers may destroy objects, this sensor included.
    for (const Ref<GameObject>& g : lost_) {
        if (!alive()) return;
        if (g) onLostDetection(g);
    }
    for (const Ref<GameObject>& g : found_) {
        if (!alive()) return;
        if (g) onDetection(g);
    }
}

void Sensor::Reflect(TypeBuilder<Sensor>& type) {
    type.Field("detectedLayers", &Sensor::detectedLayers);
    type.Field("onDetection", &Sensor::onDetection);
    type.Field("onLostDetection", &Sensor::onLostDetection);
    type.Method("HasDetections", &Sensor::HasDetections);
}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::Sensor)
