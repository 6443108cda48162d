#include "platform/ui/touch_controls.h"

#include <algorithm>

#include "platform/core/world.h"
#include "platform/ui/ui_system.h"

namespace engine {

TouchControls& TouchControls::Of(World& world) {
    return world.GetFacility<TouchControls>();
}

bool TouchControls::shown() const {
    // Under a full-screen ad (World::Cover) the controls are the game's and go with it.
    if (world_.input().cursorLockState != CursorLockMode::Locked || hiders_ > 0 || world_.covered())
        return false;
    const UISystem* ui = world_.FindFacility<UISystem>();
    return !ui || !ui->cutsceneOwnsScreen();
}

TouchControls::Layout TouchControls::LayoutFor(Vector2 screen) const {
    // Reference pixels of a 1280 x 720 landscape screen (ScaleFor); the player's size scales
    // each control about its corner's margin, so none leaves the screen.
    const float s = ScaleFor(screen), k = sizeScale, w = screen.x, h = screen.y;
    Layout l;
    l.stick = {{(70 + 120 * k) * s, h - (70 + 120 * k) * s}, 120 * k * s};
    l.stickZone = {0, h * 0.35f, w * 0.4f, h * 0.65f};
    l.use = {{w - (78 + 72 * k) * s, h - (98 + 72 * k) * s}, 72 * k * s};
    l.drop = {l.use.centre + Vector2(-160, 70) * (k * s), 50 * k * s};
    l.pause = {{w - (30 + 40 * k) * s, (30 + 40 * k) * s}, 40 * k * s};
    l.lookPad = {w * 0.5f, 0, w * 0.5f, h};
    // The buttons' words no smaller than reads on a phone, held upright too where the layout
    // is drawn small, yet inside their circles (an average letter about 0.62 of the height).
    const float least = Canvas::LeastReadableText(screen);
    auto word = [least](float px, const Circle& c, int letters) {
        return std::min(std::max(px, least), 1.8f * c.radius / (0.62f * letters));
    };
    l.useText = word(26 * k * s, l.use, 3);
    l.dropText = word(20 * k * s, l.drop, 4);
    if (leftHanded) {
        // The stick under the right thumb, look and buttons on the left; pause stays in its
        // corner, where every game keeps it.
        auto mirror = [w](Circle& c) { c.centre.x = w - c.centre.x; };
        mirror(l.stick);
        mirror(l.use);
        mirror(l.drop);
        l.stickZone.x = w - l.stickZone.x - l.stickZone.width;
        l.lookPad.x = w - l.lookPad.x - l.lookPad.width;
    }
    return l;
}

TouchControls::Control TouchControls::ControlAt(Vector2 p) const {
    if (!shown()) return Control::None;
    Layout l = layout();
    if (l.use.Contains(p)) return Control::Use;
    if (l.drop.Contains(p)) return Control::Drop;
    if (l.pause.Contains(p)) return Control::Pause;
    if (l.stickZone.Contains(p) || l.stick.Contains(p)) return Control::Stick;
    if (l.lookPad.Contains(p)) return Control::LookPad;
    return Control::None;
}

void TouchControls::FingerDown(int64_t pointer, Vector2 p) {
    UISystem& ui = world_.GetFacility<UISystem>();
    Control c = ControlAt(p);
    bool zone = c == Control::Stick || c == Control::LookPad;
    if (c != Control::None && !(zone && ui.ButtonAt(p))) {
        PointerDown(pointer, p);
        return;
    }
    ui.Tap(p);
}

bool TouchControls::PointerDown(int64_t pointer, Vector2 p) {
    PointerUp(pointer);
    Control c = ControlAt(p);
    if (c == Control::None) return false;
    // One finger per control: a second finger on the stick does not fight the first.
    if ((c == Control::Stick || c == Control::LookPad) && held(c)) return true;
    InputState& input = world_.input();
    switch (c) {
        case Control::Use:
            input.QueuePress(KeyCode::Mouse0);
            break;
        case Control::Drop:
            input.QueuePress(KeyCode::C);
            break;
        case Control::Pause:
            input.QueuePress(KeyCode::Escape);
            break;
        default:
            break;
    }
    pointers_.push_back({pointer, c, p});
    if (c == Control::Stick) UpdateStick(p);
    return true;
}

void TouchControls::PointerMove(int64_t pointer, Vector2 p) {
    for (Pointer& ptr : pointers_) {
        if (ptr.id != pointer) continue;
        if (ptr.control == Control::Stick) {
            UpdateStick(p);
        } else if (ptr.control == Control::LookPad) {
            const Vector2 travel = (p - ptr.last) * (720.0f / std::max(screen_.y, 1.0f));
            lookTravel_ += glm::length(travel);
            Vector2 d = travel * lookDegreesPerPixel;
            // Screen y grows downwards; pitch up is positive.
            world_.input().AddLookDelta({d.x, -d.y}, LookDevice::Touch);
        }
        ptr.last = p;
    }
}

void TouchControls::PointerUp(int64_t pointer) {
    auto it = std::find_if(pointers_.begin(), pointers_.end(),
                           [&](const Pointer& p) { return p.id == pointer; });
    if (it == pointers_.end()) return;
    if (it->control == Control::Stick) stickAxis_ = {0, 0};
    pointers_.erase(it);
}

void TouchControls::ReleaseAll() {
    pointers_.clear();
    stickAxis_ = {0, 0};
}

float TouchControls::lookPadHint() const {
    // Full for the first nudges, gone after about a quarter turn of the view (360 pixels).
    constexpr float kFadeFrom = 120, kGoneAt = 360;
    return std::clamp((kGoneAt - lookTravel_) / (kGoneAt - kFadeFrom), 0.0f, 1.0f);
}

bool TouchControls::held(Control control) const {
    return std::any_of(pointers_.begin(), pointers_.end(),
                       [&](const Pointer& p) { return p.control == control; });
}

void TouchControls::UpdateStick(Vector2 p) {
    Circle ring = layout().stick;
    Vector2 d = (p - ring.centre) / std::max(ring.radius, 1.0f);
    d.y = -d.y;  // up the screen is forward
    float len = glm::length(d);
    stickAxis_ = len > 1 ? d / len : d;
}

}  // namespace engine
