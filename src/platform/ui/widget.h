// widget.h — base of the UI components: a rectangle laid out against its parent widget (or the
// screen for the canvas), like an anchored rect: anchors are fractions of the parent rectangle,
// offsets are reference pixels added to the anchored corners. With equal anchors the widget keeps
// its size; with spread anchors it stretches.
#pragma once

#include <algorithm>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/reflection.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // y grows downwards, like screen pixels
    bool Contains(Vector2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    // All of `r` inside this rect, edges included.
    bool Encloses(const Rect& r) const {
        return r.x >= x && r.y >= y && r.x + r.width <= x + width && r.y + r.height <= y + height;
    }
    // Whether the two share any area (touching edges do not).
    bool Overlaps(const Rect& r) const {
        return std::min(x + width, r.x + r.width) > std::max(x, r.x) &&
               std::min(y + height, r.y + r.height) > std::max(y, r.y);
    }
};

class Canvas;

class Widget : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 offsetMin{-50, -20};  // reference pixels from the anchored top-left corner
    Vector2 offsetMax{50, 20};

    // The widget's rectangle in screen pixels for a screen of `screen` size.
    Rect ScreenRect(Vector2 screen) const;
    // The canvas this widget draws on (itself or the nearest ancestor canvas), or null.
    Canvas* canvas() const;
    // Drawn and clickable: active, enabled, and its canvas enabled.
    bool visible() const;

    static void Reflect(TypeBuilder<Widget>& type);
};

}  // namespace engine
