// light.h — a point or spot light. Lights are switched with the component's enabled flag;
// flickering lamps change the intensity.
#pragma once

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

enum class LightType { Point = 0, Spot = 1 };

template <>
struct EnumNames<LightType> {
    static constexpr const char* names[] = {"Point", "Spot"};
};

class Light : public Component {
public:
    LightType lightType = LightType::Point;  // ("type" names the component in scene files)
    Color color{1.0f, 0.85f, 0.65f, 1};
    float intensity = 1;
    float range = 6;       // metres; the light falls to nothing there
    float spotAngle = 60;  // full cone angle in degrees, for spots (they shine along -Z)
    // With light layers, a light lights only the mesh renderers that share one of them: a
    // room's lamp lights its own room, not the room behind the wall (there are no shadows),
    // and costs nothing there. A light with none lights every renderer, and a renderer with
    // none is lit by every light.
    std::vector<std::string> lightLayers;

    static void Reflect(TypeBuilder<Light>& type);
};

}  // namespace engine
