/*
 * Turns a string into glyph quads centred vertically on y = 0: it decodes code points, splits them
 * at newlines while measuring widths in atlas pixels, then scales and places each line. Measuring
 * comes first because the fit to maxWidth and the alignment need the widths. Each call clears the
 * previous result.
 */
#include "platform/render/text_layout.h"

#include <algorithm>

#include "platform/render/world_text.h"

namespace engine {

void TextLayout::Lay(const FontFace& face, const GlyphAtlas& atlas, const WorldText& text) {
    Lay(face, atlas, text.text, text.size, text.alignment, text.maxWidth);
}

void TextLayout::Lay(const FontFace& face, const GlyphAtlas& atlas, const std::string& text,
                     float size, TextAlign alignment, float maxWidth) {
    quads_.clear();
    lines_.clear();
    codepoints_.clear();
    lineCount_ = 0;
    lineSize_ = 0;
    boundsMin_ = boundsMax_ = Vector2(0);
    const float pixelHeight = atlas.ascent - atlas.descent;
    if (text.empty() || size <= 0 || pixelHeight <= 0 || atlas.chars.empty()) return;
    for (size_t i = 0; i < text.size();) codepoints_.push_back(FontFace::NextCodepoint(text, i));

    // Lines and their widths in atlas pixels, advances kerned within each line.
    float widest = 0;
    for (size_t begin = 0;;) {
        size_t end = begin;
        float width = 0;
        for (; end < codepoints_.size() && codepoints_[end] != '\n'; ++end) {
            width += atlas.chars[size_t(FontFace::Slot(codepoints_[end]))].xadvance;
            if (end + 1 < codepoints_.size() && codepoints_[end + 1] != '\n')
                width += face.Kerning(atlas, codepoints_[end], codepoints_[end + 1]);
        }
        lines_.push_back({begin, end, width});
        widest = std::max(widest, width);
        // Tested after the line is stored, so a trailing newline adds an empty last line: "a\n"
        // gives two lines.
        if (end >= codepoints_.size()) break;
        begin = end + 1;
    }
    lineCount_ = int(lines_.size());

    float metres = size / pixelHeight;  // per atlas pixel
    // Long text shrinks as a whole and is not wrapped: 200 pixels at 0.01 metres each with
    // maxWidth 1 drops to 0.005. widest cannot be zero here, as its product exceeds a positive
    // maxWidth.
    if (maxWidth > 0 && widest * metres > maxWidth) metres = maxWidth / widest;
    lineSize_ = pixelHeight * metres;
    const float lineStep = (pixelHeight + atlas.lineGap) * metres;
    // The gap counts only between lines, so the last one's is taken off.
    const float blockHeight = lineStep * float(lineCount_) - atlas.lineGap * metres;
    boundsMin_ = {0, -blockHeight * 0.5f};
    boundsMax_ = {0, blockHeight * 0.5f};

    // Atlas pixels run y down from each line's baseline; the layout's y runs up.
    float baseline = blockHeight * 0.5f - atlas.ascent * metres;
    for (const Line& line : lines_) {
        const float w = line.width * metres;
        const float left = alignment == TextAlign::Left    ? 0
                           : alignment == TextAlign::Right ? -w
                                                           : -w * 0.5f;
        boundsMin_.x = std::min(boundsMin_.x, left);
        boundsMax_.x = std::max(boundsMax_.x, left + w);
        float x = 0, y = 0;  // atlas pixels along the line
        for (size_t i = line.begin; i < line.end; ++i) {
            const uint32_t cp = codepoints_[i];
            stbtt_aligned_quad q;
            stbtt_GetPackedQuad(atlas.chars.data(), atlas.width, atlas.height, FontFace::Slot(cp),
                                &x, &y, &q, 0);
            // A space gets no quad, but the call above has already moved x past it. Flipping y
            // makes q.y1 the bottom edge, hence its pairing with t1.
            if (cp != ' ')
                quads_.push_back({left + q.x0 * metres, baseline - q.y1 * metres,
                                  left + q.x1 * metres, baseline - q.y0 * metres, q.s0, q.t1, q.s1,
                                  q.t0, cp});
            // Must match the kerning in the measuring loop, or aligned lines would drift from
            // their measured width.
            if (i + 1 < line.end) x += face.Kerning(atlas, cp, codepoints_[i + 1]);
        }
        baseline -= lineStep;
    }
}

}  // namespace engine
