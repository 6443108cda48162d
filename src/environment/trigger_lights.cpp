/*
 * Sets a list of lights together: Start may turn them off, and Switch gives them the state in
 * switchOn.
 */
#include "environment/trigger_lights.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/render/light.h"

void TriggerLights::Start() {
    engine::Light* first = _lights.empty() ? nullptr : _lights.front().Get();
    // The first light speaks for the group: if it is missing or already off, the others keep their
    // state.
    if (!first || !first->enabled()) return;
    for (auto& light : _lights)
        if (light) light->SetEnabled(false);
}

void TriggerLights::OnTriggerEnter(engine::Collider& other) {
    if (other.gameObject().CompareTag("Player")) Switch();
}

void TriggerLights::Switch() {
    // Sets rather than toggles, so a second entry applies the same state again.
    for (auto& light : _lights)
        if (light) light->SetEnabled(switchOn);
}

void TriggerLights::Reflect(engine::TypeBuilder<TriggerLights>& type) {
    type.Field("_lights", &TriggerLights::_lights);
    type.Field("switchOn", &TriggerLights::switchOn);
    type.Method("Switch", &TriggerLights::Switch);
}

ENGINE_REGISTER_TYPE(TriggerLights)
