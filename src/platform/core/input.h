// input.h — keys by code, move and look axes, and the cursor state. Devices (keyboard, mouse,
// touch), the on-screen touch controls, scripts and tests all feed the same queue; the frame loop
// turns the queue into this frame's state once per frame, so GetKeyDown is true in exactly the
// one frame in which a key went down.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/math.h"

namespace engine {

enum class KeyCode : uint8_t {
    None,
    Mouse0,
    Mouse1,
    Mouse2,
    Escape,
    Space,
    Return,
    Tab,
    Backspace,
    LeftShift,
    UpArrow,
    DownArrow,
    LeftArrow,
    RightArrow,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Alpha0,
    Alpha1,
    Alpha2,
    Alpha3,
    Alpha4,
    Alpha5,
    Alpha6,
    Alpha7,
    Alpha8,
    Alpha9,
    Count
};

// "Mouse0", "C", "Escape", "Space", ... ; KeyCode::None for an unknown name.
KeyCode KeyCodeFromName(std::string_view name);
const char* KeyCodeName(KeyCode key);

enum class CursorLockMode { None, Locked, Confined };

// Who turned the view: the player's look settings scale a finger's and a mouse's turns; scripts,
// the bot and tests give exact degrees.
enum class LookDevice { Exact, Touch, Mouse };

class InputState {
public:
    // Feeding side (devices, touch controls, scripts, tests).
    void QueueKeyDown(KeyCode key);
    void QueueKeyUp(KeyCode key);
    void QueuePress(KeyCode key);  // down this frame, up again after it
    // Held move direction: x strafe right, y forward; each in [-1, 1] (a value past it counts as
    // the end it lies beyond, one that is not a number as 0).
    void SetMoveAxis(Vector2 axis);
    // Look movement in degrees (x yaw right, y pitch up), summed until the next frame. A delta
    // that is not finite is dropped, and the sum stays within kMaxLookDegrees a side, so no run
    // of deltas turns the view NaN.
    void AddLookDelta(Vector2 delta, LookDevice device = LookDevice::Exact);
    static constexpr float kMaxLookDegrees = 1e6f;
    // The app leaving the front (a phone's app switch or lock, the desktop's focus moving to
    // another window, the window minimised) and coming back.
    void QueueAppFocus(bool focused);

    // The player's look settings, applied to the turns of fingers and mice.
    float touchLookScale = 1;
    float mouseLookScale = 1;
    bool invertLook = false;  // pitch the other way

    // Frame side. A withheld frame (the app is covered) takes in the devices' events as usual,
    // so keys released meanwhile are not left held, but shows the game no key, axis or look;
    // what went down is kept aside for the cover (WithheldKeyDown).
    void Poll(bool withheld = false);
    bool GetKeyDown(KeyCode key) const { return down_[Index(key)]; }
    // Takes this frame's going down of `key` away from everyone after the caller (a UI button
    // the key presses); the key stays held.
    void ConsumeKeyDown(KeyCode key);
    bool GetKey(KeyCode key) const { return !withheld_ && held_[Index(key)]; }
    bool GetKeyUp(KeyCode key) const { return up_[Index(key)]; }
    bool anyKeyDown() const { return anyDown_; }
    bool WithheldKeyDown(KeyCode key) const { return withheld_ && withheldDown_[Index(key)]; }
    Vector2 moveAxis() const { return move_; }
    Vector2 lookDelta() const { return look_; }
    // Whether the app is in front: false from the frame whose poll saw it go until the frame
    // whose poll sees it back. The world holds the game meanwhile (World::StepFrame).
    bool appFocused() const { return focused_; }
    // True in the first frame the game sees after the app went away: at once, or, when the
    // frame was held (a cover was up), in the first frame that is not. The game pauses itself
    // here, so its pause screen is up when the player comes back.
    bool appWentAway() const { return wentAway_; }

    bool cursorVisible = true;
    CursorLockMode cursorLockState = CursorLockMode::None;

private:
    static size_t Index(KeyCode k) { return static_cast<size_t>(k); }
    struct Event {
        KeyCode key;
        enum Kind : uint8_t { Down, Up, Press, FocusLost, FocusGained } kind;
    };
    std::vector<Event> queue_;
    std::vector<KeyCode> releaseAfterFrame_;
    std::array<bool, static_cast<size_t>(KeyCode::Count)> down_{}, held_{}, up_{}, withheldDown_{};
    bool anyDown_ = false;
    bool withheld_ = false;
    bool focused_ = true;
    bool awayUnseen_ = false;  // went away, and no frame the game saw has told it yet
    bool wentAway_ = false;
    Vector2 pendingMove_{0, 0}, move_{0, 0};
    Vector2 pendingLook_{0, 0}, look_{0, 0};
};

class Input {
public:
    static bool GetKeyDown(KeyCode key);
    static bool GetKey(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKeyDown();
    static Vector2 moveAxis();
    static Vector2 lookDelta();
    static bool appWentAway();
};

class Cursor {
public:
    static bool visible();
    static void SetVisible(bool visible);
    static CursorLockMode lockState();
    static void SetLockState(CursorLockMode mode);
};

}  // namespace engine
