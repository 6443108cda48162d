// canvas.h — the root of a UI layer. Its enabled flag shows or hides everything under it. Layout
// works in reference pixels (1280 x 720 by default) scaled with the screen's height, so a phone
// in landscape and a desktop window show the same layout. What must show lies within the middle
// 4:3 of the reference (960 x 720, a tablet's screen); a screen narrower than that (a phone held
// upright) scales that width to its own instead, so nothing is cut off at the sides. A
// canvas that gives way to cutscenes (a HUD) hides while a cutscene that owns the screen plays.
#pragma once

#include <algorithm>

#include "platform/ui/widget.h"

namespace engine {

class Canvas : public Widget {
public:
    int sortOrder = 0;  // higher draws on top and gets pointer presses first
    Vector2 referenceSize{1280, 720};
    bool hideInCutscenes = false;

    // Drawn: active, enabled, and not given way to a cutscene.
    bool shown() const;

    float ScaleFor(Vector2 screen) const { return ScaleFor(screen, referenceSize); }
    // Screen pixels per reference pixel of a layout made for `reference`: the height's share,
    // or on a screen narrower than 4:3 the share of the reference's middle 4:3 across.
    static float ScaleFor(Vector2 screen, Vector2 reference) {
        return std::min(screen.y / reference.y, screen.x / (reference.y * 4 / 3));
    }
    // The smallest text that reads at arm's length on a phone, in screen pixels: 12 of the 390
    // points across a phone's short side, whatever its pixels per point.
    static float LeastReadableText(Vector2 screen) {
        return std::min(screen.x, screen.y) * 12 / 390;
    }
    static void Reflect(TypeBuilder<Canvas>& type);
};

}  // namespace engine
