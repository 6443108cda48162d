// truetype_check.h — whether stb_truetype may read a font file. stb_truetype trusts every offset,
// count and index in the file, so a cut or damaged font would have it read past the end, recurse
// without end or draw outside a glyph's bitmap. The check walks the same tables the same way for
// the characters the atlas holds (their cmap lookups, outlines with their parts, metrics and
// kerning), with every read bounded by its table; it refuses what stb would misread, naming the
// table and field.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

class TrueTypeCheck {
public:
    // True when `font` is a single TrueType font (glyf outlines) that stb_truetype reads within
    // bounds for every code point in `codepoints`; otherwise false, with what is wrong in `error`.
    static bool Check(const std::vector<uint8_t>& font, std::span<const uint32_t> codepoints,
                      std::string& error);
};

}  // namespace engine
