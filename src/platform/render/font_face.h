// font_face.h — a TrueType font through stb_truetype, on the CPU: its glyphs packed at one pixel
// size into an atlas of coverage bytes, with the metrics and kerning that text layout needs. The
// GL backends upload the atlases (the UI's per pixel size, the world's text one mipmapped); tests
// lay text out without a GPU. The atlas holds printable ASCII, Latin-1 (the Spanish of the dialer
// words), the typographic quotes, dashes and ellipsis the notes use, and the replacement character.
#pragma once

#include <stb_truetype.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct GlyphAtlas {
    int pixelHeight = 0;  // ascent to descent
    int width = 0, height = 0;
    float ascent = 0, descent = 0, lineGap = 0, scale = 0;  // pixels (descent below zero)
    std::vector<stbtt_packedchar> chars;                    // by FontFace::Slot
    std::vector<unsigned char> pixels;  // coverage, width x height, top row first
};

class FontFace {
public:
    bool Load(const std::string& path, std::string& error);
    // The font from its file's bytes; `name` names it in the error. A font stb_truetype would
    // misread (cut short, offsets past its tables, parts nested without end) is refused.
    bool Decode(std::vector<uint8_t> bytes, const std::string& name, std::string& error);
    bool loaded() const { return !data_.empty(); }

    // The glyphs at `pixelHeight`, `padding` pixels apart (more for an atlas that is mipmapped,
    // so that its smaller levels do not bleed one glyph into the next).
    GlyphAtlas Bake(int pixelHeight, int padding = 1) const;
    // What stands for a broken UTF-8 sequence and for a character the atlas lacks.
    static constexpr uint32_t kReplacement = 0xFFFD;
    // The atlas slot of a code point (the replacement's for one the atlas lacks).
    static int Slot(uint32_t codepoint);
    static bool InAtlas(uint32_t codepoint);
    // Empty when every character of `utf8` is valid UTF-8 in the atlas (line breaks aside);
    // otherwise what the first one wrong is and where.
    static std::string TextProblem(const std::string& utf8);
    // The kerning between two code points, in the atlas's pixels.
    float Kerning(const GlyphAtlas& atlas, uint32_t a, uint32_t b) const;
    // The code point that starts at byte `i` of UTF-8 text, moving `i` past it; kReplacement
    // for a broken sequence (overlong, a surrogate, past U+10FFFF, cut short), which moves `i`
    // past as much of it as was well formed.
    static uint32_t NextCodepoint(const std::string& utf8, size_t& i);

private:
    std::vector<unsigned char> data_;
    stbtt_fontinfo info_{};
};

}  // namespace engine
