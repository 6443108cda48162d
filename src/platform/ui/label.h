// label.h — a line (or lines) of text in the UI font.
#pragma once

#include <string>

#include "platform/ui/widget.h"

namespace engine {

enum class TextAlign { Left = 0, Center = 1, Right = 2 };

template <>
struct EnumNames<TextAlign> {
    static constexpr const char* names[] = {"Left", "Center", "Right"};
};

class Label : public Widget {
public:
    std::string text;
    Color color{1, 1, 1, 1};
    float fontSize = 28;  // reference pixels
    TextAlign alignment = TextAlign::Center;

    // A change of text is traced (the same text again is not).
    void SetText(std::string value);
    void SetColor(Color value) { color = value; }

    static void Reflect(TypeBuilder<Label>& type);
};

}  // namespace engine
