// light_flicker.h — a failing lamp: its lights jump to a random brightness at a fixed rate, the
// glow of its body follows, and its buzz plays from the lamp. TurnOn steadies it.
#pragma once

#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {
class AudioSource;
class Light;
class MeshRenderer;
struct Material;
}  // namespace engine

class LightFlicker : public engine::Component {
public:
    std::vector<engine::Ref<engine::Light>> lights;
    float minIntensity = 0.5f;
    float maxIntensity = 1;
    float flickerRate = 0.1f;
    engine::Ref<engine::MeshRenderer> lightMesh;
    bool dontStart = false;

    void Activate();
    void TurnOn(float intensity);

    static void Reflect(engine::TypeBuilder<LightFlicker>& type);

private:
    void Start() override;
    engine::Sequence Flicker();
    engine::Material* EmissionMaterial() const;

    engine::Ref<engine::AudioSource> audioSource;
    bool hasEmissionMaterial = false;
};
