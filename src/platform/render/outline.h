// outline.h — the outline highlight of an object: while the component is enabled the renderer
// draws a glowing edge around the object's meshes (its own and its descendants').
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

class Outline : public Component {
public:
    Color color{1.0f, 0.85f, 0.4f, 1.0f};
    float width = 3;  // pixels at 720p

    bool isOn() const { return enabled(); }
    void SetOn(bool on) { SetEnabled(on); }

    static void Reflect(TypeBuilder<Outline>& type);
};

}  // namespace engine
