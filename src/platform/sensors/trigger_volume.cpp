/*
 * Passes a collider's entry on to the scene's bindings when this component is active and enabled
 * and the collider's object carries an accepted tag. Awake checks the setup but only logs, so a
 * misconfigured volume stays in place.
 */
#include "platform/sensors/trigger_volume.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/collider.h"

namespace engine {

void TriggerVolume::Awake() {
    Collider* c = gameObject().GetComponent<Collider>();
    if (!c)
        Log::Warning("TriggerVolume on '" + gameObject().path() +
                     "' has no collider to sense with");
    else if (!c->isTrigger)
        Log::Warning("TriggerVolume on '" + gameObject().path() +
                     "': its collider is not a trigger");
}

bool TriggerVolume::PassesTagFilter(const GameObject& go) const {
    if (tagFilter.empty()) return true;
    for (const std::string& tag : tagFilter)
        if (go.CompareTag(tag)) return true;
    return false;
}

void TriggerVolume::OnTriggerEnter(Collider& other) {
    // Nothing is remembered about an entry refused here, so this class does not replay it later.
    if (!isActiveAndEnabled() || !PassesTagFilter(other.gameObject())) return;
    onTriggerEnter(Ref<Component>(&other));
}

void TriggerVolume::Reflect(TypeBuilder<TriggerVolume>& type) {
    type.Field("tagFilter", &TriggerVolume::tagFilter);
    type.Field("onTriggerEnter", &TriggerVolume::onTriggerEnter);
}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::TriggerVolume)
