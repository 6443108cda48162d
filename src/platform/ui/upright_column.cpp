/*
 * Rearranges a panel's blocks into a centred column when the screen is taller than it is wide, and
 * puts the scene's layout back otherwise. OnEnable and Update both lead to LayOut, Update only
 * when the screen size differs from the last one laid out for. LayOut first restores the saved
 * offsets and font sizes, then measures the blocks, picks one scale that fits them all and writes
 * new offsets. Every column is computed from the saved values, so repeated resizes do not compound
 * the scale.
 */
#include "platform/ui/upright_column.h"

#include <algorithm>
#include <limits>

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/label.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widget.h"

namespace engine {
namespace {

// The widget a widget on `object` is laid out against: the nearest one above it.
Widget* ParentWidget(GameObject& object) {
    // The search starts at the transform's parent because GetComponentInParent also looks at the
    // object it is called on, which would find the widget itself.
    Transform* p = object.transform().parent();
    return p ? p->gameObject().GetComponentInParent<Widget>() : nullptr;
}

}  // namespace

void UprightColumn::OnEnable() {
    // A panel that opens on an upright screen shows as a column from its first frame.
    if (const UISystem* ui = gameObject().world().FindFacility<UISystem>())
        LayOut(ui->screenSize());
}

void UprightColumn::Update() {
    const Vector2 screen = gameObject().world().GetFacility<UISystem>().screenSize();
    if (screen.x != laidOutFor_.x || screen.y != laidOutFor_.y) LayOut(screen);
}

// Before the first column saved_ is empty and this only resets the scale. After that it overwrites
// any offsets or font sizes given to the saved widgets since they were recorded.
void UprightColumn::Restore() {
    for (const Saved& s : saved_) {
        Widget* w = s.widget.Get();
        if (!w) continue;
        w->offsetMin = s.offsetMin;
        w->offsetMax = s.offsetMax;
        if (auto* label = dynamic_cast<Label*>(w)) label->fontSize = s.fontSize;
    }
    scale_ = 0;
}

void UprightColumn::LayOut(Vector2 screen) {
    // Recorded ahead of the early returns, so Update does not call again each frame for a size
    // that gives no column.
    laidOutFor_ = screen;
    Widget* panel = gameObject().GetComponent<Widget>();
    const Canvas* canvas = panel ? panel->canvas() : nullptr;
    if (!canvas || screen.x <= 0 || screen.y <= 0) return;
    // Must come before the landscape return, since this is what undoes a column when the screen is
    // turned back.
    Restore();
    if (screen.y <= screen.x) return;

    // Taken once, while the widgets still hold the scene's values; inactive ones are included so
    // that they fit if shown later.
    if (saved_.empty()) {
        for (size_t b = 0; b < blocks.size(); ++b) {
            GameObject* block = blocks[b].Get();
            if (!block) continue;
            std::vector<Widget*> widgets;
            block->GetComponentsInChildren(widgets, /*includeInactive=*/true);
            for (Widget* w : widgets) {
                auto* label = dynamic_cast<Label*>(w);
                // Only widgets laid out directly against the panel are moved with a block. Deeper
                // ones follow their parent's rectangle, so they get -1.
                const bool onPanel = ParentWidget(w->gameObject()) == panel;
                saved_.push_back({w, w->offsetMin, w->offsetMax, label ? label->fontSize : 0,
                                  onPanel ? int(b) : -1});
            }
        }
    }

    // Each block's box in the scene's layout (reference pixels from the panel's middle).
    struct Box {
        // Starts inside out, so the first widget sets both corners and a block without direct
        // widgets stays empty and takes no room.
        Vector2 min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
        Vector2 max{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
        bool empty() const { return min.x > max.x; }
    };
    std::vector<Box> boxes(blocks.size());
    for (const Saved& s : saved_) {
        if (s.block < 0) continue;
        Box& box = boxes[s.block];
        box.min = {std::min(box.min.x, s.offsetMin.x), std::min(box.min.y, s.offsetMin.y)};
        box.max = {std::max(box.max.x, s.offsetMax.x), std::max(box.max.y, s.offsetMax.y)};
    }
    float widest = 0, tall = 0;
    int stacked = 0;
    for (const Box& box : boxes) {
        if (box.empty()) continue;
        widest = std::max(widest, box.max.x - box.min.x);
        tall += box.max.y - box.min.y;
        ++stacked;
    }
    if (stacked == 0) return;
    tall += gap * float(stacked - 1);

    // The screen in the canvas's reference pixels, less the margins.
    const float toReference = 1 / canvas->ScaleFor(screen);
    const float roomX = screen.x * toReference * (1 - 2 * margin);
    const float roomY = screen.y * toReference * (1 - 2 * margin);
    // With a canvas scale of 1, a 720 by 1280 screen and margin 0.03, the room is 676.8 by 1203.2.
    // Two 300 by 100 blocks with gap 6 are 300 wide and 206 tall, so k is the smallest of 2.256,
    // 5.84 and 2.5: 2.256.
    const float k = std::min({roomX / widest, roomY / tall, maxScale});

    // Where each block's top-left corner goes: centred across, stacked from the column's top.
    std::vector<Vector2> shift(blocks.size());
    float top = -tall * k / 2;
    for (size_t b = 0; b < boxes.size(); ++b) {
        const Box& box = boxes[b];
        if (box.empty()) continue;
        shift[b] = {-(box.max.x - box.min.x) * k / 2, top};
        top += ((box.max.y - box.min.y) + gap) * k;
    }
    for (const Saved& s : saved_) {
        Widget* w = s.widget.Get();
        if (!w) continue;
        if (s.block >= 0) {
            const Vector2 from = boxes[s.block].min, to = shift[s.block];
            w->offsetMin = {to.x + (s.offsetMin.x - from.x) * k,
                            to.y + (s.offsetMin.y - from.y) * k};
            w->offsetMax = {to.x + (s.offsetMax.x - from.x) * k,
                            to.y + (s.offsetMax.y - from.y) * k};
        } else {
            // Offsets here are relative to a parent widget that is placed on its own, so scaling
            // them is enough.
            w->offsetMin = s.offsetMin * k;
            w->offsetMax = s.offsetMax * k;
        }
        if (auto* label = dynamic_cast<Label*>(w)) label->fontSize = s.fontSize * k;
    }
    scale_ = k;
}

void UprightColumn::Reflect(TypeBuilder<UprightColumn>& type) {
    type.Field("blocks", &UprightColumn::blocks);
    type.Field("gap", &UprightColumn::gap);
    type.Field("margin", &UprightColumn::margin).Range(0, 0.4f);
    type.Field("maxScale", &UprightColumn::maxScale);
}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::UprightColumn)
