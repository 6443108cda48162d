// trigger_lights.h — a group of lights, dark at the start, that switches when the player walks
// into the trigger volume on this object.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class Light;
}

class TriggerLights : public engine::Component {
public:
    std::vector<engine::Ref<engine::Light>> _lights;
    bool switchOn = true;

    // What the player walking in does (a cutscene or a script may do it too).
    void Switch();

    static void Reflect(engine::TypeBuilder<TriggerLights>& type);

private:
    void Start() override;
    void OnTriggerEnter(engine::Collider& other) override;
};
