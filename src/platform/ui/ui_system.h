// ui_system.h — pointer routing for the UI: a tap goes to the topmost visible button under it.
// The front end tells it the screen size; headless runs use the reference size.
#pragma once

#include "platform/core/facility.h"
#include "platform/core/math.h"

namespace engine {

class Button;

class UISystem : public Facility {
public:
    explicit UISystem(World& world) : world_(world) {}

    Vector2 screenSize() const { return screenSize_; }
    void SetScreenSize(Vector2 size) { screenSize_ = size; }
    // The topmost visible, interactable button at `point` (screen pixels), or null. While the
    // app is covered (World::Cover) only the cover's own buttons count.
    Button* ButtonAt(Vector2 point) const;
    // A tap at `point`: presses the button there; true when one took it.
    bool Tap(Vector2 point);

private:
    World& world_;
    Vector2 screenSize_{1280, 720};
};

}  // namespace engine
