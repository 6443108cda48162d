/*
 * Puts a minimum wait between calls that reach an event; a call that comes too early is dropped,
 * not queued.
 */
#include "game/apparition_gate.h"

#include "platform/core/time.h"

bool ApparitionGate::open() const {
    // With rest 15 and a pass at 40 s, the gate opens again at 55 s; the first call never waits.
    return !passed_ || engine::Time::timeAsDouble() - lastPass_ >= rest;
}

void ApparitionGate::Pass() {
    if (!open()) return;
    passed_ = true;
    lastPass_ = engine::Time::timeAsDouble();
    onPass.Invoke();
}

void ApparitionGate::Reflect(engine::TypeBuilder<ApparitionGate>& type) {
    type.Field("rest", &ApparitionGate::rest).Range(0, 600);
    type.Field("onPass", &ApparitionGate::onPass);
    type.Method("Pass", &ApparitionGate::Pass);
}

ENGINE_REGISTER_TYPE(ApparitionGate)
