// machine_key.h — what the sentence machine's keys share: a press plays "Button Press", dips the
// cap (the first child) and brings it back up. The key is out of the view ray's reach only while
// the cap goes down, so it can be pressed again while the cap still rises. Each kind of key says
// what a press tells the machine and how far its cap travels.
#pragma once

#include "interaction/i_interactable.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class AudioSource;
class Outline;
}  // namespace engine
class SentenceMachine;

class MachineKey : public engine::Component, public Interfaces::IInteractable {
public:
    void Interact() override;
    void ShowText(engine::Label& label) override;
    void Highlight(bool state) override;

protected:
    MachineKey(float pressedY, float restY) : pressedY_(pressedY), restY_(restY) {}
    // What this key tells the machine, as the cap starts down.
    virtual void Pressed(SentenceMachine& machine) = 0;

private:
    void Start() override;
    void OnPressComplete();

    float pressedY_, restY_;  // the cap's local heights
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<engine::Outline> outlineHighlight;
    engine::Ref<engine::GameObject> buttonCap;
    engine::Ref<SentenceMachine> sentenceMachine;
};
