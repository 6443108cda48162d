// game_window.h — the desktop window: SDL2 with an OpenGL ES 3.0 context (vsync on request),
// and the devices feeding the world's input queue each frame:
//   keyboard   WASD / arrows = move axis; letters, digits, Space, Return, Escape, Tab,
//              Backspace and Shift as key codes (Space continues, C drops, Escape pauses)
//   mouse      motion = look while the cursor is locked (relative mouse mode), buttons =
//              Mouse0..2; while the cursor is free a left click also taps the UI
//   touch      fingers go to the on-screen touch controls while they show, else tap the UI
//   the app   going to the background (a phone), losing the focus, minimised or hidden (a
//              desktop, a browser tab) = the app away (InputState::QueueAppFocus) until all of
//              that is undone; a phone's back key arrives as Escape
// Cursor visibility and lock follow InputState::cursorVisible / cursorLockState every frame.
#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"

struct SDL_Window;
union SDL_Event;

namespace engine {

class World;

struct WindowOptions {
    std::string title = "ABISMO";
    int width = 1280, height = 720;  // 16:9 landscape, like the phones the game is made for
    bool resizable = true;
    bool vsync = true;
    bool hidden = false;
    // SDL video drivers to try in turn; "" is SDL's own choice (SDL_VIDEODRIVER or the
    // platform's default), "offscreen" renders with EGL and no display at all.
    std::vector<std::string> drivers{""};
    // Plays as on a phone: the mouse acts as one finger on the touch controls and the pointer
    // is never captured.
    bool mouseAsFinger = false;
    // On llvmpipe (Mesa's software GL) the window goes without depth and stencil buffers, and
    // the renderer draws its 3D view into a target of its own: only into such a window does
    // llvmpipe copy the view by its fast path. Found out from the context, so the window is
    // opened a second time.
    bool depthlessOnLlvmpipe = true;
    // The OpenGL ES version the context must offer.
    int glMajorVersion = 3, glMinorVersion = 0;
};

class GameWindow {
public:
    GameWindow() = default;
    ~GameWindow();
    GameWindow(const GameWindow&) = delete;
    GameWindow& operator=(const GameWindow&) = delete;

    // Opens the window with a current GL ES 3.0 context; false with the reasons, one per
    // driver tried.
    bool Open(const WindowOptions& options, std::string& error);
    bool isOpen() const { return window_ != nullptr; }
    // After an Open that failed: whether some driver had a screen to show on, so the failure is
    // the window's or its GL context's (an error), not the lack of a display (a headless run).
    bool displayFound() const { return displayFound_; }
    const std::string& videoDriver() const { return driver_; }
    Vector2 drawableSize() const;

    // Frame step 2's feed: drains the window's events into the world's input, the UI and the
    // touch controls, sets the UI's screen size and applies the cursor state.
    void PumpEvents(World& world);
    bool closeRequested() const { return closeRequested_; }
    void Swap();

private:
    void HandleEvent(World& world, const SDL_Event& e);
    void SetAway(World& world, bool& reason, bool on);
    void PointerDown(World& world, int64_t id, Vector2 p);
    void ApplyCursor(World& world);
    Vector2 WindowToDrawable(float x, float y) const;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::string driver_;
    WindowOptions options_;
    bool closeRequested_ = false;
    bool displayFound_ = false;
    // The reasons the app is away from the front; it is back when none holds.
    bool inBackground_ = false, unfocused_ = false, minimised_ = false, hidden_ = false;
    bool relativeMouse_ = false;
    bool cursorShown_ = true;
    bool mouseFingerDown_ = false;
    Vector2 deviceAxis_{0, 0};
};

}  // namespace engine
