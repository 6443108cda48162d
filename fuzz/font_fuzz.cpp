// A font file (the labels' and notes' TrueType font), read as the UI renderer reads it at start,
// its atlas packed at a small and a large pixel size, and a line laid out with its kerning: what
// the game draws every label with.
#include "fuzz/fuzz_target.h"
#include "platform/render/font_face.h"
#include "platform/render/text_layout.h"

ABISMO_FUZZ_TARGET(font) {
    engine::FontFace face;
    std::string error;
    if (!face.Decode(std::vector<uint8_t>(bytes.begin(), bytes.end()), "fuzz.ttf", error))
        return abismo_fuzz::Refused(error);
    for (int pixels : {12, 40}) {
        const engine::GlyphAtlas atlas = face.Bake(pixels, 2);
        engine::TextLayout layout;
        layout.Lay(face, atlas,
                   "AVATAR \xE2\x80\x9CTo\xC3\xB3\xE2\x80\xA6\xE2\x80\x9D \xF0\x9F\x98\x80", 0.5f,
                   engine::TextAlign::Left, 2.0f);
    }
    return abismo_fuzz::kLoaded;
}
