// world_text.h — text in the 3D world: a line (or lines) on the object's local XY plane, read
// from its +Z side (x to the right, y up), turning and moving with the object. The renderer draws
// it with the depth test, so walls and the object's own body hide it, and shades it with the
// light, ambient and fog at its place, so painted letters look painted. `size` is the height of
// a line in metres (the font's ascent to its descent) before the object's scale. Text is UTF-8.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"
#include "platform/ui/label.h"

namespace engine {

class WorldText : public Component {
public:
    std::string text;
    float size = 0.1f;  // metres per line
    Color color{1, 1, 1, 1};
    // Which end of each line sits at the object's origin; lines are centred vertically on it.
    TextAlign alignment = TextAlign::Center;
    // Metres; a wider line shrinks the whole text until it fits. 0: no limit.
    float maxWidth = 0;

    // A change of text is traced (the same text again is not).
    void SetText(std::string value);

    static void Reflect(TypeBuilder<WorldText>& type);
};

}  // namespace engine
