/*
 * Writes an info line for each contact or trigger event its object receives, naming both objects
 * and the other one's layer.
 */
#include "platform/physics/contact_logger.h"

#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"

namespace engine {
namespace {
std::string Describe(const GameObject& other) {
    return other.name() + " (layer " + std::to_string(other.layer()) + ")";
}
}  // namespace

void ContactLogger::OnCollisionEnter(const Collision& collision) {
    // Describe takes a reference, so a collision without an object is dropped before the pointer
    // is dereferenced.
    if (!collision.gameObject) return;
    Log::Info("contact: " + gameObject().name() + " hit " + Describe(*collision.gameObject));
}

void ContactLogger::OnTriggerEnter(Collider& other) {
    Log::Info("trigger: " + gameObject().name() + " touched " + Describe(other.gameObject()));
}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::ContactLogger)
