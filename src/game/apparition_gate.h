// apparition_gate.h — lets the sightings of Morvane through one at a time. The trigger volumes
// in the corridors call Pass(); it hands the call on (onPass: the game manager's
// PlayMorvaneScene, which draws one at random) unless it let one through less than `rest`
// seconds of game time ago. Two zones a few steps apart then give one sighting, not a shriek
// on top of the last one, and the pause menu does not count towards the rest.
//   { "type": "ApparitionGate", "rest": 15,
//     "onPass": [ { "target": "Game", "component": "GameManager", "method": "PlayMorvaneScene" } ]
//     }
#pragma once

#include "platform/core/component.h"
#include "platform/core/event.h"
#include "platform/core/reflection.h"

class ApparitionGate : public engine::Component {
public:
    float rest = 15;  // seconds from one sighting let through to the next
    engine::Event onPass;

    void Pass();
    // Whether a Pass() now would be handed on.
    bool open() const;

    static void Reflect(engine::TypeBuilder<ApparitionGate>& type);

private:
    bool passed_ = false;
    double lastPass_ = 0;
};
