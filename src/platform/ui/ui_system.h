// ui_system.h — input routing for the UI: a tap goes to the topmost visible button under it, a
// key to the topmost visible button that answers to it. The front end tells it the screen size;
// headless runs use the reference size. It also counts the cutscenes that own the screen: while
// one plays, the touch controls and the canvases that give way to cutscenes hide.
#pragma once

#include "platform/core/facility.h"
#include "platform/core/input.h"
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
    Button* ButtonAt(Vector2 point) const { return ButtonAt(point, screenSize_); }
    // The same, with the buttons laid out for a screen of `screen` size (an input script's
    // reference screen).
    Button* ButtonAt(Vector2 point, Vector2 screen) const;
    // A tap at `point`: presses the button there; true when one took it.
    bool Tap(Vector2 point);
    // The topmost visible, interactable button that answers to `key`, or null.
    Button* ButtonFor(KeyCode key) const;

    void TakeScreen() { ++screenOwners_; }
    void GiveScreenBack() { screenOwners_ = screenOwners_ > 0 ? screenOwners_ - 1 : 0; }
    bool cutsceneOwnsScreen() const { return screenOwners_ > 0; }

    // Frame step 2: each key gone down that a showing button answers to presses it.
    void AfterInput() override;

private:
    World& world_;
    Vector2 screenSize_{1280, 720};
    int screenOwners_ = 0;
};

}  // namespace engine
