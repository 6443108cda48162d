#include "platform/ui/caption_layout.h"

#include <algorithm>
#include <optional>

#include "platform/core/world.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/touch_controls.h"

namespace engine {
namespace {

struct Stack {
    Vector2 screen;
    float rowHeight, pad, gap, margin;
    const std::vector<float>& widths;  // of the lines to place, oldest first
    const std::vector<Rect>& keepClear;
    float left = 0, right = screen.x;  // the column the bands are centred in

    Rect BandAt(size_t i, float top) const {
        const float w = widths[i] + 2 * pad;
        return Rect{(left + right - w) / 2, top, w, rowHeight};
    }
    // Every band inside its column, a margin from its sides.
    bool FitsAcross() const {
        for (float w : widths)
            if (w + 2 * pad > right - left - 2 * margin) return false;
        return true;
    }
    float height() const { return widths.size() * (rowHeight + gap) - gap; }
    std::vector<Rect> From(float top) const {
        std::vector<Rect> out;
        for (size_t i = 0; i < widths.size(); ++i)
            out.push_back(BandAt(i, top + i * (rowHeight + gap)));
        return out;
    }

    // The bands as low as they go with nothing in their way, or none.
    std::optional<std::vector<Rect>> Climbing() const {
        if (!FitsAcross()) return std::nullopt;
        float bottom = screen.y - margin;
        for (;;) {
            const float top = bottom - height();
            if (top < margin) return std::nullopt;
            std::vector<Rect> bands = From(top);
            std::optional<float> above;  // the top of the highest button in the way
            for (const Rect& b : bands)
                for (const Rect& r : keepClear)
                    if (b.Overlaps(r)) above = std::min(above.value_or(r.y), r.y);
            if (!above) return bands;
            bottom = *above - gap;
        }
    }
    // The bands as high as they go, hanging from the top of the screen, or none.
    std::optional<std::vector<Rect>> Hanging() const {
        if (!FitsAcross()) return std::nullopt;
        float top = margin;
        for (;;) {
            if (top + height() > screen.y - margin) return std::nullopt;
            std::vector<Rect> bands = From(top);
            std::optional<float> below;  // the bottom of the lowest button in the way
            for (const Rect& b : bands)
                for (const Rect& r : keepClear)
                    if (b.Overlaps(r))
                        below = std::max(below.value_or(r.y + r.height), r.y + r.height);
            if (!below) return bands;
            top = *below + gap;
        }
    }
};

}  // namespace

float CaptionLayout::PixelHeight(Vector2 screen, float textScale) {
    // Sized on the screen's short side: the same on a phone held sideways or upright.
    return std::max(kSmallest, std::min(screen.x, screen.y) * 0.036f * textScale);
}

std::vector<CaptionLayout::Band> CaptionLayout::Place(Vector2 screen, float px,
                                                      const std::vector<float>& textWidths,
                                                      const std::vector<Rect>& keepClear,
                                                      const std::vector<Rect>& rather,
                                                      const std::vector<Rect>& pictures) {
    if (pictures.empty()) return PlaceAround(screen, px, textWidths, keepClear, rather, {});
    // A picture (a note's page) is kept clear as a button is, the lines going beside it, smaller
    // or fewer; only where not even the newest fits anywhere else do they lie over it.
    std::vector<Rect> hard = keepClear;
    hard.insert(hard.end(), pictures.begin(), pictures.end());
    auto bands = PlaceAround(screen, px, textWidths, hard, rather, pictures);
    if (!bands.empty()) return bands;
    std::vector<Rect> soft = rather;
    soft.insert(soft.end(), pictures.begin(), pictures.end());
    return PlaceAround(screen, px, textWidths, keepClear, soft, {});
}

std::vector<CaptionLayout::Band> CaptionLayout::PlaceAround(Vector2 screen, float px,
                                                            const std::vector<float>& textWidths,
                                                            const std::vector<Rect>& keepClear,
                                                            const std::vector<Rect>& rather,
                                                            const std::vector<Rect>& besides) {
    const float maxWidth = MaxTextWidth(screen);
    std::vector<Rect> all = keepClear;
    all.insert(all.end(), rather.begin(), rather.end());
    // The columns beside each picture, left first, where the lines go when the middle is taken.
    std::vector<std::pair<float, float>> columns;
    for (const Rect& r : besides) {
        columns.emplace_back(0.0f, std::max(0.0f, r.x));
        columns.emplace_back(std::min(screen.x, r.x + r.width), screen.x);
    }
    // Rather smaller text than none, down to what still reads; rather the newest line alone
    // than all of them over a button.
    for (float size = px;; size = std::max(kSmallest, size * 0.9f)) {
        const float fit = size / px;  // text widths go with the text's height
        const float pad = Padding(size);
        for (size_t shown = textWidths.size(); shown > 0; --shown) {
            const size_t first = textWidths.size() - shown;
            std::vector<float> widths;
            for (size_t i = first; i < textWidths.size(); ++i)
                widths.push_back(std::min(textWidths[i] * fit, maxWidth));
            const float row = size * 1.3f + 2 * pad, margin = screen.y * 0.04f;
            const Stack clear{screen, row, pad, Gap(size), margin, widths, all};
            const Stack buttons{screen, row, pad, Gap(size), margin, widths, keepClear};
            // Off the text too where there is room, the lowest place first; where there is
            // not, the top of the screen, over a panel's heading rather than a row's name.
            auto rects = clear.Climbing();
            if (!rects) rects = clear.Hanging();
            for (size_t c = 0; !rects && c < columns.size(); ++c) {
                Stack beside = clear;
                beside.left = columns[c].first;
                beside.right = columns[c].second;
                rects = beside.Climbing();
                if (!rects) rects = beside.Hanging();
            }
            if (!rects) rects = buttons.Hanging();
            if (!rects) rects = buttons.Climbing();
            if (!rects) continue;
            std::vector<Band> bands;
            for (size_t i = 0; i < rects->size(); ++i)
                bands.push_back({(*rects)[i], first + i, size});
            return bands;
        }
        if (size <= kSmallest) return {};
    }
}

std::vector<Rect> CaptionLayout::ShownButtons(World& world, Vector2 screen) {
    // A button under an opaque picture of a canvas drawn above its own is out of sight (the
    // title screen's buttons behind the settings).
    struct Cover {
        Rect rect;
        int order;
    };
    std::vector<Cover> covers;
    for (Image* image : world.FindObjectsByType<Image>())
        if (image->color.a >= 1 && image->visible())
            covers.push_back({image->ScreenRect(screen), image->canvas()->sortOrder});
    std::vector<Rect> out;
    for (Button* b : world.FindObjectsByType<Button>()) {
        if (!b->visible()) continue;
        const Rect r = b->ScreenRect(screen);
        const int order = b->canvas()->sortOrder;
        const bool hidden = std::any_of(covers.begin(), covers.end(), [&](const Cover& c) {
            return c.order > order && c.rect.Encloses(r);
        });
        if (!hidden) out.push_back(r);
    }
    return out;
}

std::vector<Rect> CaptionLayout::ShownControls(World& world, Vector2 screen) {
    const TouchControls* touch = world.FindFacility<TouchControls>();
    if (!touch || !touch->shown()) return {};
    const TouchControls::Layout l = touch->LayoutFor(screen);
    std::vector<Rect> out;
    for (const TouchControls::Circle& c : {l.stick, l.use, l.drop, l.pause})
        out.push_back({c.centre.x - c.radius, c.centre.y - c.radius, 2 * c.radius, 2 * c.radius});
    return out;
}

std::vector<Rect> CaptionLayout::ShownPictures(World& world, Vector2 screen) {
    // A textured picture short of the whole screen: a note's page, not a menu's backdrop.
    std::vector<Rect> out;
    for (Image* image : world.FindObjectsByType<Image>()) {
        if (image->texture.empty() || !image->visible()) continue;
        const Rect r = image->ScreenRect(screen);
        if (!r.Encloses(Rect{0, 0, screen.x, screen.y})) out.push_back(r);
    }
    return out;
}

std::vector<Rect> CaptionLayout::ShownText(World& world, Vector2 screen) {
    std::vector<Rect> out;
    for (Label* label : world.FindObjectsByType<Label>())
        if (!label->text.empty() && label->visible()) out.push_back(label->ScreenRect(screen));
    return out;
}

}  // namespace engine
