// trigger_volume.h — a zone that tells the scene when something enters it: onTriggerEnter fires
// with the entering Collider (as a component argument) whenever a collider whose object carries
// one of the tags in tagFilter (any tag when empty) starts overlapping this object's trigger
// collider. Needs a collider with isTrigger on the same object.
//   { "type": "TriggerVolume", "tagFilter": ["Player"],
//     "onTriggerEnter": [ { "target": "Door", "component": "Door", "method": "Open" } ] }
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/reflection.h"

namespace engine {

class TriggerVolume : public Component {
public:
    std::vector<std::string> tagFilter;
    Event onTriggerEnter;

    void OnTriggerEnter(Collider& other) override;
    static void Reflect(TypeBuilder<TriggerVolume>& type);

protected:
    void Awake() override;

private:
    bool PassesTagFilter(const GameObject& go) const;
};

}  // namespace engine
