// text_layout.h — a world text's glyphs as quads in its object's local space (metres, x right,
// y up): lines split at '\n', each aligned on x = 0, the block centred on y = 0, kerned, and
// shrunk as a whole when a line is wider than the text's `maxWidth`. Plain CPU work on a baked
// atlas, shared by the GL renderer and the tests.
#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/font_face.h"
#include "platform/ui/label.h"

namespace engine {

class WorldText;

struct GlyphQuad {
    float x0, y0, x1, y1;  // local metres: (x0, y0) the lower left corner
    float s0, t0, s1, t1;  // atlas coordinates of the lower left and upper right corners
    uint32_t codepoint;
};

class TextLayout {
public:
    // Lays out `text` `size` metres per line; clears what was laid out before.
    void Lay(const FontFace& face, const GlyphAtlas& atlas, const std::string& utf8, float size,
             TextAlign alignment, float maxWidth = 0);
    void Lay(const FontFace& face, const GlyphAtlas& atlas, const WorldText& text);

    const std::vector<GlyphQuad>& quads() const { return quads_; }  // spaces have none
    int lineCount() const { return lineCount_; }
    // The metres per line after any shrinking to `maxWidth`.
    float lineSize() const { return lineSize_; }
    // The rectangle of the lines' advances: lines side by side, from the top of the first
    // line's ascent to the bottom of the last one's descent.
    Vector2 boundsMin() const { return boundsMin_; }
    Vector2 boundsMax() const { return boundsMax_; }

private:
    std::vector<GlyphQuad> quads_;
    std::vector<uint32_t> codepoints_;
    struct Line {
        size_t begin, end;
        float width;  // atlas pixels
    };
    std::vector<Line> lines_;
    int lineCount_ = 0;
    float lineSize_ = 0;
    Vector2 boundsMin_{0, 0}, boundsMax_{0, 0};
};

}  // namespace engine
