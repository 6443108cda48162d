// A damaged copy of the game's font is refused with what is wrong, before stb_truetype reads
// past a table, loops through a glyph's parts or packs a glyph before its atlas; the font itself
// loads and kerns.
#include <gtest/gtest.h>
#include <stb_truetype.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/render/font_face.h"

namespace {

using Bytes = std::vector<uint8_t>;

const std::string kFont = std::string(ABISMO_SOURCE_DIR) + "/assets/fonts/DejaVuSans.ttf";

// TrueType stores its numbers big-endian, so the bytes 01 02 read as 0x0102. None of these four
// helpers checks bounds: the offset and the bytes after it must lie inside the buffer.
uint32_t Get16(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 8 | b[at + 1];
}
uint32_t Get32(const Bytes& b, size_t at) {
    return Get16(b, at) << 16 | Get16(b, at + 2);
}
// Only the low 16 bits of v are written; higher bits are dropped.
void Put16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    Put16(b, at, v >> 16);
    Put16(b, at + 2, v & 0xFFFF);
}

// Where a table starts, from the font's table records.
size_t TableAt(const Bytes& b, const std::string& tag) {
    // The table count is at byte 4 and the 16-byte records start at byte 12. Each holds a
    // four-letter tag, a checksum, the table's offset at +8 and its length, so record 0 has its
    // offset at byte 20.
    for (uint32_t i = 0; i < Get16(b, 4); ++i)
        if (std::string(b.begin() + 12 + 16 * i, b.begin() + 16 + 16 * i) == tag)
            return Get32(b, 12 + 16 * i + 8);
    // This failure does not stop the test: the caller carries on with offset 0.
    ADD_FAILURE() << "no table " << tag;
    return 0;
}

// The undamaged font is read once for the suite. Tests work on copies of it, so the bytes behind
// font_ must stay unchanged.
class TrueTypeCheckTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::ifstream in(kFont, std::ios::binary);
        // Even with braces this picks the iterator-range constructor, since stream iterators
        // cannot convert to bytes.
        font_ = new Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void TearDownTestSuite() { delete font_; }

    // The index comes from stb_truetype directly rather than through FontFace. Index 0 is the
    // font's missing glyph, meaning it has no picture for cp.
    static uint32_t GlyphOf(uint32_t cp) {
        stbtt_fontinfo info;
        EXPECT_TRUE(stbtt_InitFont(&info, font_->data(), 0));
        return uint32_t(stbtt_FindGlyphIndex(&info, int(cp)));
    }
    // Where glyph `g`'s outline starts in the file.
    static size_t OutlineAt(const Bytes& b, uint32_t g) {
        const size_t loca = TableAt(b, "loca");
        // The word at head + 50 chooses the loca format. With 1 the entries are 32-bit byte
        // offsets; otherwise they are 16-bit and stored halved, so an entry of 0x0100 means byte
        // 0x0200 of glyf.
        const bool longOffsets = Get16(b, TableAt(b, "head") + 50) == 1;
        return TableAt(b, "glyf") +
               (longOffsets ? Get32(b, loca + 4 * g) : 2 * Get16(b, loca + 2 * g));
    }

    static Bytes* font_;
};

Bytes* TrueTypeCheckTest::font_ = nullptr;

TEST_F(TrueTypeCheckTest, TheGameFontLoadsDrawsAndKerns) {
    engine::FontFace face;
    std::string error;
    ASSERT_TRUE(face.Decode(*font_, "DejaVuSans.ttf", error)) << error;
    const engine::GlyphAtlas atlas = face.Bake(32);
    const auto& a = atlas.chars[size_t(engine::FontFace::Slot('A'))];
    EXPECT_GT(a.x1, a.x0);
    EXPECT_LT(face.Kerning(atlas, 'A', 'V'), 0) << "A and V tuck in";
    // A character the atlas lacks kerns as the replacement it is drawn as.
    EXPECT_EQ(face.Kerning(atlas, 'A', 0x1F600), face.Kerning(atlas, 'A', 0xFFFD));
}

// A font with a few letters: what it lacks, in every range of the atlas, is drawn as its
// missing glyph.
TEST(FontFace, CharactersTheFontLacksShowItsMissingGlyph) {
    const std::string path = std::string(ABISMO_SOURCE_DIR) + "/fuzz/corpus/font/seed_kern.ttf";
    std::ifstream in(path, std::ios::binary);
    Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    stbtt_fontinfo info;
    ASSERT_TRUE(stbtt_InitFont(&info, bytes.data(), 0));
    engine::FontFace face;
    std::string error;
    ASSERT_TRUE(face.Decode(bytes, path, error)) << error;
    const engine::GlyphAtlas atlas = face.Bake(20);
    // The exclamation mark stands in for the missing glyph, which holds only while this font has
    // no glyph for it; the next line asserts that.
    const auto& notdef = atlas.chars[size_t(engine::FontFace::Slot('!'))];
    ASSERT_EQ(stbtt_FindGlyphIndex(&info, '!'), 0);
    // An empty box would let the size comparisons below pass without showing that anything is
    // drawn.
    ASSERT_GT(notdef.x1, notdef.x0);
    // Each range may draw the missing glyph once, in a cell of its own: the same picture.
    for (uint32_t cp : {uint32_t('#'), uint32_t('z'), 0xE9u, 0xFFu, 0x2013u, 0x201Du}) {
        ASSERT_EQ(stbtt_FindGlyphIndex(&info, int(cp)), 0) << cp;
        const auto& c = atlas.chars[size_t(engine::FontFace::Slot(cp))];
        // Size, offsets and advance are compared, but not the position in the atlas, because each
        // range may have its own cell.
        EXPECT_EQ(c.x1 - c.x0, notdef.x1 - notdef.x0) << cp;
        EXPECT_EQ(c.y1 - c.y0, notdef.y1 - notdef.y0) << cp;
        EXPECT_EQ(c.xoff, notdef.xoff) << cp;
        EXPECT_EQ(c.yoff, notdef.yoff) << cp;
        EXPECT_EQ(c.xadvance, notdef.xadvance) << cp;
    }
}

// Each case damages one thing in a fresh copy of the font, then expects Decode to refuse it with a
// message that names both the file and the fault.
TEST_F(TrueTypeCheckTest, RefusesWhatStbWouldMisread) {
    const uint32_t glyphA = GlyphOf('A'), oAcute = GlyphOf(0xF3);
    // Index 0 would be the missing glyph, and the cases below would then damage something other
    // than the letter A.
    ASSERT_GT(glyphA, 0u);
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        const char* error;
    };
    // The offsets in these cases are fixed by the table layouts. In hhea the ascender is at +4 and
    // the descender at +6, so copying one over the other leaves a line height of zero.
    const Case cases[] = {
        {"cut inside its tables", [](Bytes& b) { b.resize(b.size() / 2); },
         "lies past the end of the file"},
        {"more table records than bytes", [](Bytes& b) { Put16(b, 4, 0xFFFF); },
         "the font file: reading the table records runs past its end"},
        {"a CFF font", [](Bytes& b) { Put32(b, 0, 0x4F54544F); }, "CFF outlines"},
        {"no glyph count", [](Bytes& b) { Put16(b, TableAt(b, "maxp") + 4, 0); },
         "maxp: numGlyphs is 0"},
        {"no long metrics", [](Bytes& b) { Put16(b, TableAt(b, "hhea") + 34, 0); },
         "numberOfHMetrics is 0"},
        {"a flat line height",
         [](Bytes& b) { Put16(b, TableAt(b, "hhea") + 6, Get16(b, TableAt(b, "hhea") + 4)); },
         "ascender does not lie above"},
        {"an unknown offset format", [](Bytes& b) { Put16(b, TableAt(b, "head") + 50, 2); },
         "indexToLocFormat is 2"},
        {"a glyph past the glyf table",
         [&](Bytes& b) {
             // A glyph's outline ends where the next loca entry begins, so raising entry glyphA +
             // 1 stretches the letter A past the table. In the short format 0xFFFF already means
             // byte 131070.
             const size_t loca = TableAt(b, "loca");
             if (Get16(b, TableAt(b, "head") + 50) == 1)
                 Put32(b, loca + 4 * (glyphA + 1), 0x7FFFFFF0);
             else
                 Put16(b, loca + 2 * (glyphA + 1), 0xFFFF);
         },
         "'s outline lies outside glyf"},
        {"the Unicode map past the cmap table",
         [](Bytes& b) {
             // The record count is at +2 and the 8-byte records start at +4, each with its
             // subtable offset in the last four bytes. Every record is overwritten, so no usable
             // Unicode subtable is left to fall back on.
             const size_t cmap = TableAt(b, "cmap");
             for (uint32_t i = 0; i < Get16(b, cmap + 2); ++i)
                 Put32(b, cmap + 4 + 8 * i + 4, 0x7FFFFFF0);
         },
         "cmap: a Unicode subtable lies outside the table"},
        {"a letter made of itself", [&](Bytes& b) { Put16(b, OutlineAt(b, oAcute) + 12, oAcute); },
         "is a part of itself"},
        {"a part placed past the coordinates' range",
         [&](Bytes& b) {
             // the first part's offsets become words, the first of them the largest
             const size_t at = OutlineAt(b, oAcute) + 10;
             // A composite glyph has a 10-byte header, then for each part a flags word, a glyph
             // index and the offsets. Bit 0 of the flags makes the offsets words, so the write at
             // +4 is an x offset of 32767.
             Put16(b, at, Get16(b, at) | 1);
             Put16(b, at + 4, 0x7FFF);
         },
         "places a part past the coordinates' range"},
        {"an empty glyph's box inside out",
         [&](Bytes& b) {
             // The header holds the contour count, then xMin at +2, yMin at +4 and xMax at +6.
             // Zero contours make the glyph empty, and xMin becomes xMax + 100: with an xMax of
             // 1400 the box would start at 1500.
             const size_t at = OutlineAt(b, glyphA);
             Put16(b, at, 0);
             Put16(b, at + 2, Get16(b, at + 6) + 100);
         },
         "'s box is inside out"},
        {"more kerning lookups than the table holds",
         [](Bytes& b) {
             // The word at GPOS + 8 is the offset of the lookup list, whose first word is the
             // number of lookups.
             const size_t gpos = TableAt(b, "GPOS");
             Put16(b, gpos + Get16(b, gpos + 8), 4000);
         },
         "GPOS: reading lookup"},
    };
    for (const Case& c : cases) {
        // Damaging a copy keeps one case from carrying over into the next.
        Bytes damaged = *font_;
        c.damage(damaged);
        engine::FontFace face;
        std::string error;
        EXPECT_FALSE(face.Decode(damaged, "fonts/damaged.ttf", error)) << c.what;
        EXPECT_NE(error.find("fonts/damaged.ttf"), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        // A refused font draws nothing rather than half a font.
        EXPECT_FALSE(face.loaded()) << c.what;
        EXPECT_TRUE(face.Bake(16).chars.empty()) << c.what;
    }
}

}  // namespace
