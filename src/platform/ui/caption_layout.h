// caption_layout.h — where the caption lines go on the screen: stacked at the bottom centre,
// newest lowest, each on a band as wide as its text. A band never covers a button that shows (a
// note's Close, the settings' arrows and Back) and keeps off the text that shows where it can:
// the stack climbs to just above what is in its way, else hangs from the top of the screen
// below it, else drops its oldest lines, else shrinks its text, until what is left fits. A
// picture that shows (a note's page) is kept clear like a button: the stack goes beside it,
// smaller or shorter if it must, and over it only when it fits nowhere else. During play no
// button is in the way and the lines stay at the bottom.
#pragma once

#include <vector>

#include "platform/core/math.h"
#include "platform/ui/widget.h"

namespace engine {

class World;

class CaptionLayout {
public:
    struct Band {
        Rect rect;    // the dark band, screen pixels
        size_t line;  // which of the given lines it shows
        float px;     // the text's height: smaller than asked where the buttons leave less room
    };
    static constexpr float kSmallest = 12;  // pixels: the smallest caption text that reads

    // The line height in pixels for `screen` and the player's caption size.
    static float PixelHeight(Vector2 screen, float textScale);
    // Padding round the text inside a band, and the gap between bands, for a line height.
    static float Padding(float px) { return px * 0.35f; }
    static float Gap(float px) { return px * 0.2f; }
    // The widest a line's text may be: between the move stick and the buttons of a phone held
    // sideways; held upright, the controls lie below the lines and they may take the width.
    static float MaxTextWidth(Vector2 screen) {
        return screen.x * (screen.x < screen.y ? 0.9f : 0.5f);
    }

    // Bands for lines of these text widths (oldest first, measured at line height `px`), kept off
    // every rect of `keepClear`, and off those of `rather` where they can be; off `pictures`
    // unless not even the newest line fits at the smallest size beside them. Fewer bands than
    // lines when not all fit, the oldest going first; none when not even the newest fits at the
    // smallest size.
    static std::vector<Band> Place(Vector2 screen, float px, const std::vector<float>& textWidths,
                                   const std::vector<Rect>& keepClear,
                                   const std::vector<Rect>& rather = {},
                                   const std::vector<Rect>& pictures = {});
    // The screen rects of the buttons that show in `world` on a screen of `screen` size, leaving
    // out those behind an opaque picture of a canvas drawn above theirs.
    static std::vector<Rect> ShownButtons(World& world, Vector2 screen);
    // The screen rects of the labels with text that show.
    static std::vector<Rect> ShownText(World& world, Vector2 screen);
    // The squares round the touch controls' stick and buttons while they show (not the look
    // pad, which the lines may lie over).
    static std::vector<Rect> ShownControls(World& world, Vector2 screen);
    // The screen rects of the textured pictures that show and leave some of the screen free.
    static std::vector<Rect> ShownPictures(World& world, Vector2 screen);

private:
    // Place, with the middle of the screen and then the columns beside each of `besides` tried.
    static std::vector<Band> PlaceAround(Vector2 screen, float px,
                                         const std::vector<float>& textWidths,
                                         const std::vector<Rect>& keepClear,
                                         const std::vector<Rect>& rather,
                                         const std::vector<Rect>& besides);
};

}  // namespace engine
