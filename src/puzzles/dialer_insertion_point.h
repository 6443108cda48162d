// dialer_insertion_point.h — the empty slot of the word-dialer machine. Used with the "Dialer"
// item in hand, it consumes the item and the machine's missing drum appears; after that the slot
// is closed for good. It has no outline of its own: the machine keeps a standing one on it.
#pragma once

#include "interaction/i_interactable.h"
#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class AudioSource;
}
class WordDialer;

class DialerInsertionPoint : public engine::Component, public Interfaces::IInteractable {
public:
    engine::Ref<WordDialer> wordDialer;  // replaced at scene start by the machine above it

    void Interact() override;
    void ShowText(engine::Label& label) override;

    static void Reflect(engine::TypeBuilder<DialerInsertionPoint>& type);

private:
    void Start() override;
    bool HoldsDialer() const;

    engine::Ref<engine::AudioSource> audioSource;
};
