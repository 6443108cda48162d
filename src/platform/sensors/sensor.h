// sensor.h — what every sensor shares: the layers it reports, the list of objects it reports now
// (nearest first) and the events raised when that list changes. The SensorSystem pulses every
// enabled sensor once a frame, after physics (even at time scale 0).
//
//   onDetection      an object joined the list (the GameObject is passed on)
//   onLostDetection  an object left it; one destroyed in the meantime is dropped silently, as
//                    there is no object left to pass
//
// Lost objects are announced before new ones. A sensor that is disabled forgets its detections
// without raising events, and starts afresh when enabled. Objects are reported by the object of
// the collider that was found, once however many of its colliders were found.
#pragma once

#include <span>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/reflection.h"
#include "platform/physics/layer_mask.h"

namespace engine {

class PhysicsWorld;

class Sensor : public Component {
public:
    uint32_t detectedLayers = kAllLayers;
    Event onDetection;
    Event onLostDetection;

    const std::vector<Ref<GameObject>>& detections() const { return detections_; }
    bool IsDetected(const GameObject& object) const;
    // Whether anything is reported now (a condition for behaviour trees: "the player is within
    // reach").
    bool HasDetections() const { return !detections_.empty(); }

    // Looks again now and raises the events; the SensorSystem calls it every frame.
    virtual void Pulse(PhysicsWorld& physics) = 0;

    static void Reflect(TypeBuilder<Sensor>& type);

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Replaces the detections with `next` (nearest first, no repeats) and raises the events.
    void Commit(std::span<GameObject* const> next);

private:
    std::vector<Ref<GameObject>> detections_;
    // Scratch, kept to avoid allocating every frame.
    std::vector<GameObject*> sortedNext_, sortedPrevious_;
    std::vector<Ref<GameObject>> lost_, found_;
};

}  // namespace engine
