/*
 * Builds the list of objects along a ray. Pulse walks the hits in ray order, keeps those on
 * detected layers and passes them to Commit, which raises the events.
 */
#include "platform/sensors/ray_sensor.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/physics/physics_world.h"

namespace engine {

void RaySensor::Pulse(PhysicsWorld& physics) {
    Transform& t = transform();
    // Blocking layers are added to the mask so that blockers appear among the hits even when they
    // are not detected.
    physics.RaycastUntil(t.position(), t.forward(), length, detectedLayers | blockingLayers,
                         blockingLayers, hits_, includeTriggers, &t);
    next_.clear();
    for (const RaycastHit& hit : hits_) {
        GameObject* go = hit.gameObject;
        int layer = go->layer();
        if (layer != 0 && LayerInMask(layer, detectedLayers) &&
            std::find(next_.begin(), next_.end(), go) == next_.end())
            next_.push_back(go);
        // Tested after the object is added, so a blocker on a detected layer is still reported,
        // and nothing behind it is.
        if (LayerInMask(layer, blockingLayers)) break;
    }
    Commit(next_);
}

void RaySensor::Reflect(TypeBuilder<RaySensor>& type) {
    // The base may not have registered itself yet (static initialisation order).
    TypeRegistry::Register<Sensor>("engine::Sensor");
    type.Inherit<Sensor>();
    type.Field("length", &RaySensor::length).Range(0, 10000);
    type.Field("blockingLayers", &RaySensor::blockingLayers);
    type.Field("includeTriggers", &RaySensor::includeTriggers);
}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::RaySensor)
