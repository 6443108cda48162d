// World text on the CPU: UTF-8 decoding, the layout of a text's glyphs in metres (alignment,
// lines, shrinking to a width) and the atlas the glyphs come from.
#include "platform/render/text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/render/font_face.h"
#include "platform/render/text_warnings.h"

namespace {

using engine::FontFace;
using engine::GlyphQuad;
using engine::TextAlign;
using engine::TextLayout;

// The path hangs off the ABISMO_SOURCE_DIR macro, so the font is found whatever directory the
// tests are started from.
const std::string kFont = std::string(ABISMO_SOURCE_DIR) + "/assets/fonts/DejaVuSans.ttf";

// Two rules for bad bytes are pinned here. A sequence that begins well and is then cut short gives
// one replacement for all the bytes it had, so E2 80 before an n yields R, n. A sequence that
// could not be valid from its first bytes on gives one replacement per byte, so C0 AF yields R, R
// and ED A0 80 yields three.
TEST(FontFace, DecodesUtf8AndTurnsBrokenSequencesIntoReplacements) {
    constexpr uint32_t R = FontFace::kReplacement;
    struct Case {
        const char* name;
        std::string text;
        // The expected values follow from the bit layout. For C3 B3 the lead byte gives 3 and the
        // continuation gives 0x33, and 3 * 64 + 0x33 is 0xF3.
        std::vector<uint32_t> codepoints;
    } cases[] = {
        {"ascii", "en", {'e', 'n'}},
        {"precomposed o acute", "lecci\xC3\xB3n", {'l', 'e', 'c', 'c', 'i', 0xF3, 'n'}},
        {"three bytes", "a\xE2\x80\x94z", {'a', 0x2014, 'z'}},
        {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
        {"highest code point", "\xF4\x8F\xBF\xBF", {0x10FFFF}},
        {"cut off at the end", "ab\xC3", {'a', 'b', R}},
        {"three bytes cut off at the end", "a\xE2\x80", {'a', R}},
        {"lead byte without its continuation", "\xC3n", {R, 'n'}},
        {"three bytes cut short by a letter", "\xE2\x80n", {R, 'n'}},
        {"stray continuation byte", "\xB3x", {R, 'x'}},
        {"overlong two bytes", "\xC0\xAF", {R, R}},
        {"overlong three bytes", "\xE0\x80\xAF", {R, R, R}},
        {"surrogate", "\xED\xA0\x80", {R, R, R}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"never a lead byte",
         "\xFF\xFE"
         "a",
         {R, R, 'a'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> got;
        // The loop has no increment of its own because NextCodepoint moves i forward. It must
        // consume at least one byte even of a broken sequence, or this would never end.
        for (size_t i = 0; i < c.text.size();) got.push_back(FontFace::NextCodepoint(c.text, i));
        EXPECT_EQ(got, c.codepoints);
    }
    EXPECT_NE(FontFace::Slot(0xF3), FontFace::Slot('?'));
    EXPECT_NE(FontFace::Slot(0xF3), FontFace::Slot('o'));
    EXPECT_NE(FontFace::Slot(R), FontFace::Slot('?'));
    EXPECT_EQ(FontFace::Slot(0x1F600), FontFace::Slot(R));  // not in the atlas
}

// Positions in the messages are byte offsets counted from 0, not character counts. A replacement
// character written out as EF BF BD is valid text, so a check that only looked for U+FFFD in the
// decoded output would wrongly report it. A newline passes because it breaks the line, while a tab
// is reported as a character the atlas lacks.
TEST(FontFace, TextProblemNamesTheFirstBrokenOrMissingCharacter) {
    struct Case {
        const char* name;
        std::string text;
        std::string problem;  // empty: none
    } cases[] = {
        {"plain", "Abre la puerta", ""},
        {"accents, dashes and lines", "lecci\xC3\xB3n \xE2\x80\x94\nfin", ""},
        {"a replacement character written out", "\xEF\xBF\xBD", ""},
        {"broken sequence", "ab\xC3", "invalid UTF-8 at byte 2"},
        {"overlong slash", "a\xC0\xAF", "invalid UTF-8 at byte 1"},
        {"emoji", "hi \xF0\x9F\x98\x80", "U+1F600 (byte 3) is not in the font's atlas"},
        {"control character", "a\tb", "U+0009 (byte 1) is not in the font's atlas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FontFace::TextProblem(c.text), c.problem);
    }
}

// Check reports the problem on every call but logs it once per text: two bad texts over three
// frames give six true results and two warnings. Callers can therefore ask each frame without
// flooding the log.
TEST(TextWarnings, WarnOncePerTextNamingIt) {
    engine::LogCapture log;
    engine::TextWarnings warnings;
    EXPECT_FALSE(warnings.Check("label", "prompt", "Abre"));
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_TRUE(warnings.Check("label", "prompt", "ab\xC3"));
        EXPECT_TRUE(warnings.Check("world text", "note", "\xF0\x9F\x98\x80"));
    }
    std::vector<std::string> warned;
    // Filtering by level keeps messages of other levels from upsetting the count.
    for (const auto& e : log.entries)
        if (e.level == engine::LogLevel::Warning) warned.push_back(e.message);
    // This one is an ASSERT because the lines below index warned[0] and warned[1].
    ASSERT_EQ(warned.size(), 2u);
    EXPECT_NE(warned[0].find("label 'prompt'"), std::string::npos) << warned[0];
    EXPECT_NE(warned[0].find("invalid UTF-8"), std::string::npos) << warned[0];
    EXPECT_NE(warned[1].find("world text 'note'"), std::string::npos) << warned[1];
    EXPECT_NE(warned[1].find("U+1F600"), std::string::npos) << warned[1];
}

// The font and its atlas are loaded once and shared by the whole suite, so tests must only read
// them. The layout belongs to the fixture object, which googletest creates anew for each test.
class TextLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        face_ = new FontFace;
        std::string error;
        // A failed load returns from here with atlas_ still null, which the delete in
        // TearDownTestSuite accepts.
        ASSERT_TRUE(face_->Load(kFont, error)) << error;
        atlas_ = new engine::GlyphAtlas(face_->Bake(64, 8));
    }
    static void TearDownTestSuite() {
        delete atlas_;
        delete face_;
    }
    // Each call lays the new text into the same member and returns a reference to it, so a
    // measurement has to be copied out before the next call if it is to be compared with another
    // text. A maxWidth of 0 sets no limit.
    const TextLayout& Lay(const std::string& text, float size, TextAlign align = TextAlign::Center,
                          float maxWidth = 0) {
        layout.Lay(*face_, *atlas_, text, size, align, maxWidth);
        return layout;
    }
    static FontFace* face_;
    static engine::GlyphAtlas* atlas_;
    TextLayout layout;
};

FontFace* TextLayoutTest::face_ = nullptr;
engine::GlyphAtlas* TextLayoutTest::atlas_ = nullptr;

TEST_F(TextLayoutTest, TheAtlasHoldsEveryGlyphOnceWithinItsBounds) {
    const engine::GlyphAtlas& a = *atlas_;
    ASSERT_EQ(a.pixels.size(), size_t(a.width) * size_t(a.height));
    // Ascent minus descent is the line height in pixels, the 64 the suite baked with.
    EXPECT_NEAR(a.ascent - a.descent, 64, 0.5f);
    const auto& o = a.chars[size_t(FontFace::Slot('o'))];
    const auto& oAcute = a.chars[size_t(FontFace::Slot(0xF3))];
    EXPECT_GT(o.x1, o.x0);
    EXPECT_GT(oAcute.y1 - oAcute.y0, o.y1 - o.y0) << "the accent adds to the glyph's height";
    for (const auto& c : a.chars) {
        EXPECT_LE(c.x1, a.width);
        EXPECT_LE(c.y1, a.height);
    }
    // Something was drawn where the o sits.
    int inked = 0;
    // x1 and y1 are exclusive, which is why the checks above let them equal the atlas's width and
    // height.
    for (int y = o.y0; y < o.y1; ++y)
        for (int x = o.x0; x < o.x1; ++x) inked += a.pixels[size_t(y) * a.width + x] > 128;
    EXPECT_GT(inked, 50);
}

// A line of width w spans 0 to w when left-aligned, -w/2 to w/2 when centred and -w to 0 when
// right-aligned. Vertically the block is centred whatever the alignment, so one line of 0.08 runs
// from -0.04 to 0.04.
TEST_F(TextLayoutTest, EachAlignmentPutsItsEndOfTheLineOnTheOriginAndCentresTheBlock) {
    struct Case {
        TextAlign align;
        float expectedMinX;  // in widths of the line
    } cases[] = {{TextAlign::Left, 0}, {TextAlign::Center, -0.5f}, {TextAlign::Right, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.align));
        const TextLayout& l = Lay("abismo", 0.08f, c.align);
        const float width = l.boundsMax().x - l.boundsMin().x;
        EXPECT_GT(width, 0.08f * 1.5f);
        EXPECT_NEAR(l.boundsMin().x, c.expectedMinX * width, 1e-5f);
        EXPECT_NEAR(l.boundsMin().y, -0.04f, 1e-5f);
        EXPECT_NEAR(l.boundsMax().y, 0.04f, 1e-5f);
        EXPECT_EQ(l.lineCount(), 1);
        ASSERT_EQ(l.quads().size(), 6u);
        // Letters left to right, inside the block give or take a glyph's overhang.
        for (size_t i = 0; i < l.quads().size(); ++i) {
            const GlyphQuad& q = l.quads()[i];
            EXPECT_LT(q.x0, q.x1);
            EXPECT_LT(q.y0, q.y1);
            EXPECT_GE(q.x0, l.boundsMin().x - 0.005f);
            EXPECT_LE(q.x1, l.boundsMax().x + 0.005f);
            EXPECT_GE(q.y0, l.boundsMin().y - 1e-4f);
            EXPECT_LE(q.y1, l.boundsMax().y + 1e-4f);
            if (i > 0) {
                EXPECT_GT(q.x0, l.quads()[i - 1].x0);
            }
        }
    }
}

TEST_F(TextLayoutTest, SpanishLettersAreTheirOwnGlyphsAndSpacesDrawNothing) {
    const TextLayout& l = Lay("lecci\xC3\xB3n en", 0.1f, TextAlign::Left);
    // Seven letters and two more make nine quads: the two bytes of the accented o give one quad
    // and the space gives none. Index 4 is therefore the i, 5 the accented o, 6 the n and 7 the e.
    ASSERT_EQ(l.quads().size(), 9u);
    const GlyphQuad& oAcute = l.quads()[5];
    EXPECT_EQ(oAcute.codepoint, 0xF3u);
    EXPECT_GT(oAcute.y1, l.quads()[4].y1) << "the accent rises above the i's dot's line";
    const float gap = l.quads()[7].x0 - l.quads()[6].x1;  // n, then the space, then e
    EXPECT_GT(gap, 0.02f);
    // A different picture from a plain o.
    const TextLayout& plain = Lay("o", 0.1f);
    EXPECT_NE(plain.quads()[0].s0, oAcute.s0);
}

// Shrinking scales height along with width: at half the natural width the line size falls from
// 0.08 to 0.04 and the top from 0.04 to 0.02. A limit wider than the text changes nothing, so text
// is never stretched to fill it.
TEST_F(TextLayoutTest, ALineWiderThanTheLimitShrinksTheWholeTextToFit) {
    // The lambda returns the width as a plain float, which stays valid when the next Lay reuses
    // the layout.
    const float natural = [&] {
        const TextLayout& l = Lay("Encuentra", 0.08f);
        return l.boundsMax().x - l.boundsMin().x;
    }();
    const TextLayout& narrow = Lay("Encuentra", 0.08f, TextAlign::Center, natural * 0.5f);
    EXPECT_NEAR(narrow.boundsMax().x - narrow.boundsMin().x, natural * 0.5f, 1e-5f);
    EXPECT_NEAR(narrow.lineSize(), 0.04f, 1e-5f);
    EXPECT_NEAR(narrow.boundsMax().y, 0.02f, 1e-5f);
    const TextLayout& roomy = Lay("Encuentra", 0.08f, TextAlign::Center, natural * 2);
    EXPECT_NEAR(roomy.boundsMax().x - roomy.boundsMin().x, natural, 1e-5f);
    EXPECT_NEAR(roomy.lineSize(), 0.08f, 1e-6f);
}

TEST_F(TextLayoutTest, LinesStackDownwardsAroundTheMiddle) {
    const TextLayout& l = Lay("DEL\nENTER", 0.05f, TextAlign::Left);
    EXPECT_EQ(l.lineCount(), 2);
    // Three letters and five, with no quad for the newline, so index 3 is the first letter of the
    // second line.
    ASSERT_EQ(l.quads().size(), 8u);
    EXPECT_NEAR(l.boundsMax().y, -l.boundsMin().y, 1e-6f);
    // Two lines of 0.05 reach at least 0.05 above the middle. Only a lower bound is checked, so
    // extra spacing between the lines would pass too.
    EXPECT_GE(l.boundsMax().y, 0.05f - 1e-6f) << "two lines tall";
    const GlyphQuad& d = l.quads()[0];
    const GlyphQuad& e = l.quads()[3];
    EXPECT_GT(d.y0, 0) << "the first line above the origin";
    EXPECT_LT(e.y1, 0) << "the second below it";
    EXPECT_NEAR(d.x0, e.x0, 0.01f) << "both start at the left";
    EXPECT_TRUE(Lay("", 0.05f).quads().empty());
    // A size of zero gives no quads at all, rather than quads without area.
    EXPECT_TRUE(Lay("tu", 0).quads().empty());
}

}  // namespace
