// word_dialer.h — the machine of word dialers that keeps a cell door shut. Whenever a turn ends
// with every listed dialer on its target word it beeps, lights its bulb and, after a pause, slides
// the door open. Success is not latched: each such turn runs it again.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class AudioSource;
class BoxCollider;
class MeshRenderer;
class Outline;
}  // namespace engine
class Dialer;

class WordDialer : public engine::Component {
public:
    std::vector<engine::Ref<Dialer>> dialers;
    engine::Ref<engine::Outline> insertionPointHighlight;
    engine::Ref<engine::GameObject> disabledDialer;  // inactive until inserted
    engine::Ref<engine::GameObject> insertionPointObject;
    engine::Ref<engine::MeshRenderer> lightBulbRenderer;
    engine::Ref<engine::GameObject> door;

    void ActivateDialer();
    void CheckSequence();

    static void Reflect(engine::TypeBuilder<WordDialer>& type);

private:
    void Start() override;
    engine::Sequence OpenCellDoor();

    engine::Ref<engine::BoxCollider> insertionPointCollider;
    engine::Ref<engine::AudioSource> insertionPointAudio;
};
