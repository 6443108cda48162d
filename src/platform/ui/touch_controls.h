// touch_controls.h — the on-screen controls of a phone: a move stick on the left, a look pad on
// the right and buttons for use, drop and pause. They show while the cursor is locked (the game
// locks and hides it while the player walks; menus and notes free it), no cutscene that owns the
// screen plays and no enabled HideTouchControls says otherwise. Fingers (and, on a desktop
// without pointer lock, the mouse) reach them as pointer events in screen pixels; they feed the
// same input queue as the keys: the stick the move axis, the pad look degrees, the buttons
// Mouse0, C and Escape.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/facility.h"
#include "platform/core/math.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widget.h"

namespace engine {

class World;

class TouchControls : public Facility {
public:
    enum class Control { None, Stick, LookPad, Use, Drop, Pause };
    struct Circle {
        Vector2 centre{0, 0};
        float radius = 0;
        bool Contains(Vector2 p) const { return glm::length(p - centre) <= radius; }
    };
    struct Layout {
        Circle stick;    // the ring the knob moves in
        Rect stickZone;  // a touch anywhere here grabs the stick
        Rect lookPad;
        Circle use, drop, pause;
        // The heights of the use and drop buttons' words, in screen pixels.
        float useText = 0, dropText = 0;
    };

    explicit TouchControls(World& world) : world_(world) {}

    // Look degrees per pixel of finger travel on a 720-pixel-high screen.
    float lookDegreesPerPixel = 0.25f;
    // The player's settings: the controls' size and opacity, and the mirrored layout.
    float sizeScale = 1;
    float opacity = 1;
    bool leftHanded = false;
    // Whether the drop button has something to drop. The game clears it while the player's
    // hands are empty; the button then shows faintly and still takes a tap.
    bool dropReady = true;

    bool shown() const;
    // Enabled HideTouchControls components, counted: while there is one the controls hide.
    void AddHider() { ++hiders_; }
    void RemoveHider() { hiders_ = hiders_ > 0 ? hiders_ - 1 : 0; }
    Vector2 screenSize() const { return screen_; }
    void SetScreenSize(Vector2 size) { screen_ = size; }
    Layout layout() const { return LayoutFor(screen_); }
    // The layout on a screen of `screen` size, with the player's size and handedness.
    Layout LayoutFor(Vector2 screen) const;
    // Screen pixels per reference pixel of the layout (a 1280 x 720 landscape screen), as the
    // UI's canvases scale: on a screen narrower than 4:3 (a phone held upright) 960 reference
    // pixels across, the narrowest the controls fit apart.
    static float ScaleFor(Vector2 screen) { return Canvas::ScaleFor(screen, {1280, 720}); }

    // A pointer going down: true when a control took it (the UI should not see it then).
    bool PointerDown(int64_t pointer, Vector2 position);
    // A finger going down on the screen while the controls show: the use, drop and pause buttons
    // take it first; a UI button under it (a "Tap to continue", a note's Close) comes before the
    // stick's zone and the look pad; otherwise the zones take it.
    void FingerDown(int64_t pointer, Vector2 position);
    void PointerMove(int64_t pointer, Vector2 position);
    void PointerUp(int64_t pointer);
    // Lets go of every pointer (the controls were hidden, the window lost focus).
    void ReleaseAll();

    // The stick's deflection: x strafe right, y forward, length at most 1.
    Vector2 moveAxis() const { return stickAxis_; }
    bool held(Control control) const;
    Control ControlAt(Vector2 position) const;
    // How strongly the look pad's frame shows, 1 to 0: a hint for a new player, it fades as the
    // finger drags the view round and stays gone, so it never lies over the view of someone
    // who knows where to look.
    float lookPadHint() const;

    // Frame step 2 reads the move axis; the front end adds the stick to the keys' axis.
    static TouchControls& Of(World& world);

private:
    struct Pointer {
        int64_t id;
        Control control;
        Vector2 last;
    };
    void UpdateStick(Vector2 position);

    World& world_;
    Vector2 screen_{1280, 720};
    std::vector<Pointer> pointers_;
    Vector2 stickAxis_{0, 0};
    int hiders_ = 0;
    // Finger travel on the look pad so far, in pixels of a 720-pixel-high screen.
    float lookTravel_ = 0;
};

}  // namespace engine
