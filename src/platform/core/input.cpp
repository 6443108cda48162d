/*
 * Collects key, focus, move and look input between frames and turns it into one frame's readable
 * state. The Queue calls append to one list, while SetMoveAxis and AddLookDelta change pending
 * values; the getters see none of this until Poll replays the list in arrival order and copies the
 * pending values. Down and up flags last no longer than the next Poll, held flags carry over. The
 * static Input and Cursor calls forward to the current world's InputState.
 */
#include "platform/core/input.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/world.h"

namespace engine {
namespace {
constexpr const char* kNames[] = {
    "None",      "Mouse0",    "Mouse1",  "Mouse2",    "Escape",    "Space",      "Return", "Tab",
    "Backspace", "LeftShift", "UpArrow", "DownArrow", "LeftArrow", "RightArrow", "A",      "B",
    "C",         "D",         "E",       "F",         "G",         "H",          "I",      "J",
    "K",         "L",         "M",       "N",         "O",         "P",          "Q",      "R",
    "S",         "T",         "U",       "V",         "W",         "X",          "Y",      "Z",
    "Alpha0",    "Alpha1",    "Alpha2",  "Alpha3",    "Alpha4",    "Alpha5",     "Alpha6", "Alpha7",
    "Alpha8",    "Alpha9"};
// Catches a missing or extra name but not a wrong order: the names must follow the order of
// KeyCode, because the enum value is the index.
static_assert(std::size(kNames) == static_cast<size_t>(KeyCode::Count));
}  // namespace

KeyCode KeyCodeFromName(std::string_view name) {
    for (size_t i = 1; i < std::size(kNames); ++i)
        if (name == kNames[i]) return static_cast<KeyCode>(i);
    return KeyCode::None;
}
const char* KeyCodeName(KeyCode key) {
    size_t i = static_cast<size_t>(key);
    return i < std::size(kNames) ? kNames[i] : "None";
}

void InputState::AddLookDelta(Vector2 delta, LookDevice device) {
    if (device != LookDevice::Exact) {
        delta *= device == LookDevice::Touch ? touchLookScale : mouseLookScale;
        if (invertLook) delta.y = -delta.y;
    }
    // Tested after scaling, so a product that overflowed is dropped too. One NaN in the sum would
    // survive every later addition.
    if (!std::isfinite(delta.x) || !std::isfinite(delta.y)) return;
    auto bounded = [](float v) { return std::clamp(v, -kMaxLookDegrees, kMaxLookDegrees); };
    // With 999990 degrees pending, a further 20 gives 1000000, not 1000010.
    pendingLook_ = {bounded(pendingLook_.x + delta.x), bounded(pendingLook_.y + delta.y)};
}

void InputState::QueueKeyDown(KeyCode key) {
    queue_.push_back({key, Event::Down});
}
void InputState::QueueKeyUp(KeyCode key) {
    queue_.push_back({key, Event::Up});
}
void InputState::QueuePress(KeyCode key) {
    queue_.push_back({key, Event::Press});
}

void InputState::SetMoveAxis(Vector2 axis) {
    // std::clamp would pass NaN through, since its comparisons with NaN are false, so NaN is
    // tested first.
    auto unit = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, -1.0f, 1.0f); };
    pendingMove_ = {unit(axis.x), unit(axis.y)};
}

void InputState::Poll(bool withheld) {
    down_.fill(false);
    up_.fill(false);
    anyDown_ = false;
    // Keys from last frame's QueuePress go up before new events are read, so the same key pressed
    // again this frame counts as a fresh down. The held check skips a key that an Up event already
    // released.
    for (KeyCode k : releaseAfterFrame_) {
        if (held_[Index(k)]) up_[Index(k)] = true;
        held_[Index(k)] = false;
    }
    releaseAfterFrame_.clear();
    for (const Event& e : queue_) {
        if (e.kind == Event::FocusLost || e.kind == Event::FocusGained) {
            // Set even if the app is back before this poll: lost then gained in one queue leaves
            // focused_ true, yet the game still learns that it was away.
            if (focused_ && e.kind == Event::FocusLost) awayUnseen_ = true;
            focused_ = e.kind == Event::FocusGained;
            continue;
        }
        size_t i = Index(e.key);
        if (e.kind == Event::Up) {
            if (held_[i]) up_[i] = true;
            held_[i] = false;
            continue;
        }
        // A key already held does not go down again until it is released.
        if (!held_[i]) {
            down_[i] = true;
            anyDown_ = true;
        }
        held_[i] = true;
        if (e.kind == Event::Press) releaseAfterFrame_.push_back(e.key);
    }
    queue_.clear();
    // The move axis is a held position and stays pending for later frames; look is a movement, so
    // it is zeroed once taken.
    move_ = pendingMove_;
    look_ = pendingLook_;
    pendingLook_ = {0, 0};
    withheld_ = withheld;
    // A withheld frame leaves awayUnseen_ set, which carries the news over to the first frame that
    // is not withheld.
    wentAway_ = !withheld && awayUnseen_;
    if (wentAway_) awayUnseen_ = false;
    if (!withheld) return;
    // Copied before the clearing below. held_ is left alone, so a key still down when the cover
    // goes reads as held without a new down.
    withheldDown_ = down_;
    down_.fill(false);
    up_.fill(false);
    anyDown_ = false;
    move_ = {0, 0};
    look_ = {0, 0};
}

void InputState::QueueAppFocus(bool focused) {
    queue_.push_back({KeyCode::None, focused ? Event::FocusGained : Event::FocusLost});
}

void InputState::ConsumeKeyDown(KeyCode key) {
    down_[Index(key)] = false;
    // Another key may have gone down in the same frame, so the flag is worked out again instead of
    // cleared.
    anyDown_ = std::find(down_.begin(), down_.end(), true) != down_.end();
}

bool Input::GetKeyDown(KeyCode key) {
    return World::Current().input().GetKeyDown(key);
}
bool Input::GetKey(KeyCode key) {
    return World::Current().input().GetKey(key);
}
bool Input::GetKeyUp(KeyCode key) {
    return World::Current().input().GetKeyUp(key);
}
bool Input::anyKeyDown() {
    return World::Current().input().anyKeyDown();
}
Vector2 Input::moveAxis() {
    return World::Current().input().moveAxis();
}
bool Input::appWentAway() {
    return World::Current().input().appWentAway();
}
Vector2 Input::lookDelta() {
    return World::Current().input().lookDelta();
}

bool Cursor::visible() {
    return World::Current().input().cursorVisible;
}
void Cursor::SetVisible(bool visible) {
    World::Current().input().cursorVisible = visible;
}
CursorLockMode Cursor::lockState() {
    return World::Current().input().cursorLockState;
}
void Cursor::SetLockState(CursorLockMode mode) {
    World::Current().input().cursorLockState = mode;
}

}  // namespace engine
