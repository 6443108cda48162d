#include "platform/render/font_face.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "platform/files/file_source.h"
#include "platform/render/truetype_check.h"

namespace engine {
namespace {

constexpr uint32_t kExtraMarks[] = {0x2013, 0x2014, 0x2018, 0x2019,
                                    0x201C, 0x201D, 0x2026, FontFace::kReplacement};
constexpr int kAsciiCount = 95, kLatinCount = 96;
constexpr int kSlotCount = kAsciiCount + kLatinCount + int(std::size(kExtraMarks));

}  // namespace

bool FontFace::Load(const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!FileSource::Current().Read(path, bytes, why)) {
        error = "cannot open the font " + path;
        return false;
    }
    return Decode(std::move(bytes), path, error);
}

bool FontFace::Decode(std::vector<uint8_t> bytes, const std::string& name, std::string& error) {
    data_.clear();
    // stb_truetype trusts the file's offsets: what it would misread is refused before it reads.
    std::vector<uint32_t> atlas;
    for (uint32_t cp = 0; cp < 256; ++cp)
        if (InAtlas(cp)) atlas.push_back(cp);
    atlas.insert(atlas.end(), std::begin(kExtraMarks), std::end(kExtraMarks));
    std::string why;
    if (!TrueTypeCheck::Check(bytes, atlas, why)) {
        error = "the font " + name + ": " + why;
        return false;
    }
    data_ = std::move(bytes);
    if (!stbtt_InitFont(&info_, data_.data(), 0)) {
        data_.clear();
        error = "not a TrueType font: " + name;
        return false;
    }
    return true;
}

int FontFace::Slot(uint32_t cp) {
    if (cp >= 32 && cp < 127) return int(cp - 32);
    if (cp >= 160 && cp < 256) return kAsciiCount + int(cp - 160);
    for (size_t k = 0; k < std::size(kExtraMarks); ++k)
        if (kExtraMarks[k] == cp) return kAsciiCount + kLatinCount + int(k);
    return kAsciiCount + kLatinCount + int(std::size(kExtraMarks)) - 1;  // the replacement
}

bool FontFace::InAtlas(uint32_t cp) {
    return (cp >= 32 && cp < 127) || (cp >= 160 && cp < 256) ||
           std::find(std::begin(kExtraMarks), std::end(kExtraMarks), cp) != std::end(kExtraMarks);
}

std::string FontFace::TextProblem(const std::string& utf8) {
    for (size_t i = 0; i < utf8.size();) {
        const size_t at = i;
        const uint32_t cp = NextCodepoint(utf8, i);
        if (cp == kReplacement && utf8.compare(at, 3, "\xEF\xBF\xBD") != 0)
            return "invalid UTF-8 at byte " + std::to_string(at);
        if (cp != '\n' && !InAtlas(cp)) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "U+%04X", unsigned(cp));
            return std::string(hex) + " (byte " + std::to_string(at) +
                   ") is not in the font's atlas";
        }
    }
    return {};
}

float FontFace::Kerning(const GlyphAtlas& atlas, uint32_t a, uint32_t b) const {
    if (!loaded()) return 0;
    // A character the atlas lacks is drawn as the replacement, and kerns as one.
    if (!InAtlas(a)) a = kReplacement;
    if (!InAtlas(b)) b = kReplacement;
    return stbtt_GetCodepointKernAdvance(&info_, int(a), int(b)) * atlas.scale;
}

uint32_t FontFace::NextCodepoint(const std::string& s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i++);
    if (b < 0x80) return b;
    // The lead byte gives the length and the range of the second byte, which rules out overlong
    // forms, surrogates and code points past U+10FFFF.
    int extra = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF)
        extra = 1;
    else if (b >= 0xE0 && b <= 0xEF) {
        extra = 2;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        extra = 3;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        return kReplacement;  // a stray continuation byte or a lead byte never used
    }
    uint32_t cp = b & (0x3F >> extra);
    for (int k = 0; k < extra; ++k, lo = 0x80, hi = 0xBF) {
        // A sequence cut short is one replacement; the byte that cut it starts the next.
        if (i >= s.size() || byte(i) < lo || byte(i) > hi) return kReplacement;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    return cp;
}

GlyphAtlas FontFace::Bake(int pixelHeight, int padding) const {
    GlyphAtlas atlas;
    if (!loaded()) return atlas;
    pixelHeight = std::clamp(pixelHeight, 6, 256);
    padding = std::clamp(padding, 1, 16);
    atlas.pixelHeight = pixelHeight;
    atlas.scale = stbtt_ScaleForPixelHeight(&info_, float(pixelHeight));
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&info_, &ascent, &descent, &gap);
    atlas.ascent = ascent * atlas.scale;
    atlas.descent = descent * atlas.scale;
    atlas.lineGap = gap * atlas.scale;
    atlas.chars.resize(kSlotCount);

    const int cell = pixelHeight + 2 * padding;
    int side = 128;
    while (side * side < kSlotCount * cell * cell * 0.6f) side *= 2;
    for (;; side *= 2) {
        atlas.pixels.assign(size_t(side) * side, 0);
        stbtt_pack_context pack;
        if (!stbtt_PackBegin(&pack, atlas.pixels.data(), side, side, 0, padding, nullptr)) break;
        stbtt_PackSetOversampling(&pack, 1, 1);  // exact pixel size: crisp small text
        int marks[std::size(kExtraMarks)];
        for (size_t k = 0; k < std::size(kExtraMarks); ++k) marks[k] = int(kExtraMarks[k]);
        stbtt_pack_range ranges[3] = {};
        ranges[0] = {float(pixelHeight), 32, nullptr, kAsciiCount, atlas.chars.data(), 0, 0};
        ranges[1] = {
            float(pixelHeight), 160, nullptr, kLatinCount, atlas.chars.data() + kAsciiCount, 0, 0};
        ranges[2] = {float(pixelHeight),
                     0,
                     marks,
                     int(std::size(kExtraMarks)),
                     atlas.chars.data() + kAsciiCount + kLatinCount,
                     0,
                     0};
        // One range to a call: stb copies a character the font lacks from the first one lacking
        // in the same call, by its index in whichever range that was, which in another range is
        // another character's slot or past the range's end.
        bool ok = true;
        for (stbtt_pack_range& range : ranges)
            if (!(ok = stbtt_PackFontRanges(&pack, data_.data(), 0, &range, 1))) break;
        stbtt_PackEnd(&pack);
        if (ok || side >= 4096) break;
    }
    atlas.width = atlas.height = side;
    return atlas;
}

}  // namespace engine
