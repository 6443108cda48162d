/*
 * Implements the shared widget geometry and visibility, the button and label behaviour, and the
 * routing of taps and keys to buttons. A tap runs from Tap through ButtonAt, which tests each
 * candidate's ScreenRect, to Press; a key runs from AfterInput through ButtonFor to the same
 * Press. Both searches rank buttons by their canvas's sortOrder and rely on visible(), which in
 * turn asks the canvas whether it is shown. The UISystem's cutscene count feeds into that answer,
 * so a canvas hidden for a cutscene also stops its buttons from responding.
 */
#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_system.h"

namespace engine {

Canvas* Widget::canvas() const {
    return gameObject().GetComponentInParent<Canvas>();
}

// Works up the widget chain by recursion until it reaches the canvas, which fills the screen.
// Without a canvas the result is an empty rectangle at the origin.
Rect Widget::ScreenRect(Vector2 screen) const {
    const Canvas* c = canvas();
    if (!c) return {};
    if (c == this) return {0, 0, screen.x, screen.y};
    // The parent rectangle: the nearest ancestor widget, else the canvas (the whole screen).
    Rect parent{0, 0, screen.x, screen.y};
    if (Transform* p = transform().parent())
        if (auto* pw = p->gameObject().GetComponentInParent<Widget>())
            parent = pw->ScreenRect(screen);
    float scale = c->ScaleFor(screen);
    // Anchors pick a point in the parent and offsets move it by scaled reference pixels. With the
    // default anchors and offsets, a 1280 by 720 parent and scale 1, the corners are 590, 340 and
    // 690, 380, giving a 100 by 40 rectangle. Anchors of 0 and 1 would make it follow the parent's
    // width instead.
    float x0 = parent.x + parent.width * anchorMin.x + offsetMin.x * scale;
    float y0 = parent.y + parent.height * anchorMin.y + offsetMin.y * scale;
    float x1 = parent.x + parent.width * anchorMax.x + offsetMax.x * scale;
    float y1 = parent.y + parent.height * anchorMax.y + offsetMax.y * scale;
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Widget::visible() const {
    if (!isActiveAndEnabled()) return false;
    // A widget with no canvas above it is never visible, so callers may use canvas() without a
    // null check once this has returned true.
    const Canvas* c = canvas();
    return c && c->shown();
}

bool Canvas::shown() const {
    if (!isActiveAndEnabled()) return false;
    if (!hideInCutscenes) return true;
    const UISystem* ui = gameObject().world().FindFacility<UISystem>();
    // With no UISystem in the world nothing can have claimed the screen, so the canvas counts as
    // shown.
    return !ui || !ui->cutsceneOwnsScreen();
}

void Button::Awake() {
    if (key.empty()) return;
    keyCode_ = KeyCodeFromName(key);
    if (keyCode_ == KeyCode::None)
        Log::Warning("Button on '" + gameObject().path() + "': unknown key '" + key + "'");
    else
        gameObject().world().GetFacility<UISystem>();  // it hands the key over each frame
}

void Button::Press() {
    // Checked again here because the button may have been chosen earlier in the frame and hidden
    // since by another button's press.
    if (!interactable || !visible()) return;
    if (Log::Tracing()) Log::Info("button '" + gameObject().path() + "' pressed");
    onClick.Invoke();
}

void Label::SetText(std::string value) {
    // Setting the same text again does nothing, which keeps the trace to real changes.
    if (value == text) return;
    text = std::move(value);
    if (Log::Tracing()) Log::Info("label '" + gameObject().path() + "': \"" + text + "\"");
}

namespace {
// The root counts as part of its own subtree, so a button placed directly on the overlay object is
// accepted.
bool InSubtree(const GameObject& object, const GameObject& root) {
    for (const Transform* t = &object.transform(); t; t = t->parent())
        if (&t->gameObject() == &root) return true;
    return false;
}
}  // namespace

Button* UISystem::ButtonAt(Vector2 point, Vector2 screen) const {
    Button* best = nullptr;
    int bestOrder = 0;
    // Under a cover only its own overlay takes taps; the game's buttons are held with the game.
    const GameObject* cover = world_.coverOverlay();
    // Covered but without an overlay there is nothing to tap, so the search ends before any button
    // is looked at.
    if (world_.covered() && !cover) return nullptr;
    for (Button* b : world_.FindObjectsByType<Button>()) {
        if (!b->interactable || !b->visible()) continue;
        if (cover && !InSubtree(b->gameObject(), *cover)) continue;
        if (!b->ScreenRect(screen).Contains(point)) continue;
        // The canvas is not null here, as visible() has already required one. Testing best before
        // the order lets a canvas with a negative sortOrder win when it is the only hit. With
        // orders 0, 5 and 5 the third button is returned.
        int order = b->canvas()->sortOrder;
        // Later buttons in the hierarchy draw over earlier ones on the same canvas order.
        if (!best || order >= bestOrder) {
            best = b;
            bestOrder = order;
        }
    }
    return best;
}

bool UISystem::Tap(Vector2 point) {
    Button* b = ButtonAt(point);
    if (!b) return false;
    b->Press();
    return true;
}

Button* UISystem::ButtonFor(KeyCode key) const {
    if (key == KeyCode::None) return nullptr;  // the buttons without a key
    Button* best = nullptr;
    for (Button* b : world_.FindObjectsByType<Button>()) {
        if (b->keyCode() != key || !b->interactable || !b->visible()) continue;
        // Equal orders go to the later button, the same tie rule as in ButtonAt.
        if (!best || b->canvas()->sortOrder >= best->canvas()->sortOrder) best = b;
    }
    return best;
}

void UISystem::AfterInput() {
    InputState& input = world_.input();
    if (!input.anyKeyDown()) return;
    // Collected first: a press may show or hide other buttons.
    Button* pressed[static_cast<size_t>(KeyCode::Count)] = {};
    for (size_t k = 1; k < std::size(pressed); ++k) {
        auto key = static_cast<KeyCode>(k);
        if (input.GetKeyDown(key)) pressed[k] = ButtonFor(key);
    }
    for (size_t k = 1; k < std::size(pressed); ++k) {
        if (!pressed[k]) continue;
        // The key is consumed even if an earlier press in this loop has hidden the button, in
        // which case Press itself does nothing.
        input.ConsumeKeyDown(static_cast<KeyCode>(k));
        pressed[k]->Press();
    }
}

void Widget::Reflect(TypeBuilder<Widget>& type) {
    type.Field("anchorMin", &Widget::anchorMin);
    type.Field("anchorMax", &Widget::anchorMax);
    type.Field("offsetMin", &Widget::offsetMin);
    type.Field("offsetMax", &Widget::offsetMax);
}
void Canvas::Reflect(TypeBuilder<Canvas>& type) {
    // Brings in the anchors and offsets registered for Widget, so the derived types list only
    // their own fields.
    type.Inherit<Widget>();
    type.Field("sortOrder", &Canvas::sortOrder);
    type.Field("referenceSize", &Canvas::referenceSize);
    type.Field("hideInCutscenes", &Canvas::hideInCutscenes);
}
void Image::Reflect(TypeBuilder<Image>& type) {
    type.Inherit<Widget>();
    type.Field("color", &Image::color).Range(0, 1);
    type.Field("texture", &Image::texture);
}
void Label::Reflect(TypeBuilder<Label>& type) {
    type.Inherit<Widget>();
    type.Field("text", &Label::text);
    type.Field("color", &Label::color).Range(0, 1);
    type.Field("fontSize", &Label::fontSize).Range(1, 400);
    type.Field("alignment", &Label::alignment).Range(0, 2);
    type.Method("SetText", &Label::SetText);
}
void Button::Reflect(TypeBuilder<Button>& type) {
    type.Inherit<Widget>();
    type.Field("onClick", &Button::onClick);
    type.Field("interactable", &Button::interactable);
    type.Field("key", &Button::key);
    type.Method("Press", &Button::Press);
}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::Widget)
ENGINE_REGISTER_TYPE(engine::Canvas)
ENGINE_REGISTER_TYPE(engine::Image)
ENGINE_REGISTER_TYPE(engine::Label)
ENGINE_REGISTER_TYPE(engine::Button)
