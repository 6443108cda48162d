// text_backing.h — a plate under a label that shows only while the label has text, as wide as the
// text: the HUD's prompt reads on it over a lit wall, a pale dialer drum or a white key, and
// between prompts nothing is left on the screen. It sits on the label's own object, the Image
// before the Label (drawn under it); it takes the label's anchors and height, and its width
// follows the text's length at the font's average advance, the padding covering the difference.
#pragma once

#include "platform/core/component.h"
#include "platform/core/reflection.h"

namespace engine {

class TextBacking : public Component {
public:
    float padding = 12;  // reference pixels beyond the text on each side
    // A character's average advance in the UI font, in font sizes.
    static constexpr float kAdvance = 0.56f;

    static void Reflect(TypeBuilder<TextBacking>& type);

private:
    void Update() override;
};

}  // namespace engine
