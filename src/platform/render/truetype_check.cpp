/*
 * Follows a font's tables through bounds-checked reads and throws a Refusal at the first thing
 * wrong, which Check turns into false and a message. FontWalk::Run fixes the order: the table
 * directory, then the counts and glyph offsets that later steps index by, then the character
 * lookups, the outlines with their parts, and last the kerning. Each step relies on what the
 * earlier ones have proved. Readers and the walk only refer to the font's bytes, so these must
 * outlive both.
 */
#include "platform/render/truetype_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace engine {
namespace {

// Limits no real font comes near; past them stb would spend seconds or overflow its own counts.
constexpr int kMaxPartDepth = 8;           // a part of a part of ... of a glyph
constexpr int64_t kMaxVertices = 1 << 16;  // one glyph's points with all its parts
// Nested parts multiply: a glyph using a plain one twice counts 3 outlines, one using that twice
// counts 7, so a few small glyphs could ask for a huge drawing.
constexpr int64_t kMaxOutlines = 1 << 14;  // a glyph's parts, counted as often as they are used
constexpr int kMaxLookups = 4096;          // GPOS lookups, walked on every kerning query
constexpr int kMaxPairSubtables = 512;     // their pair-adjustment subtables

// Thrown by Refuse and caught in Check alone. It does not derive from std::exception, so a handler
// for that type in between would not catch it.
struct Refusal {
    std::string why;
};

// Being noreturn lets callers treat what follows as proved, and lets GlyphOf end in a refusal
// without a return value.
[[noreturn]] void Refuse(std::string why) {
    throw Refusal{std::move(why)};
}

// Pads to four digits at least: 0x41 gives U+0041 and 0x1F600 gives U+1F600. Even eight digits fit
// in the 16 characters.
std::string Hex(uint32_t cp) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", unsigned(cp));
    return text;
}

// Big-endian fields of one table, each read checked against the table's end. Positions are
// relative to `base` inside the table, signed, as stb's pointer arithmetic can step back.
class Reader {
public:
    // `begin` and `end` must lie inside `data`: reads are checked against this window, not against
    // the vector's size.
    Reader(const std::vector<uint8_t>& data, std::string table, size_t begin, size_t end)
        : data_(data), table_(std::move(table)), begin_(begin), end_(end) {}

    // Checks nothing: the new base may lie outside the table, and the first read from it is
    // refused then. Offsets add up, so a subtable's own offsets can be followed with another At.
    Reader At(int64_t offset) const {
        Reader r = *this;
        r.base_ = base_ + offset;
        return r;
    }
    // The bytes from the base to the table's end, negative when the base lies past it.
    int64_t size() const { return int64_t(end_ - begin_) - base_; }
    int64_t where() const { return base_; }

    uint32_t U8(int64_t at, const std::string& field) const { return Byte(at, 1, field); }
    // Byte has checked both bytes, so the second is indexed directly. The bytes 01 02 give 0x0102,
    // that is 258.
    uint32_t U16(int64_t at, const std::string& field) const {
        return Byte(at, 2, field) << 8 | data_[begin_ + size_t(base_ + at) + 1];
    }
    // Going through 16 bits restores the sign: 0xFFFE reads as -2.
    int32_t S16(int64_t at, const std::string& field) const {
        return int16_t(uint16_t(U16(at, field)));
    }
    uint32_t U32(int64_t at, const std::string& field) const {
        return U16(at, field) << 16 | U16(at + 2, field);
    }
    // Refuses unless `bytes` bytes from `at` lie inside the table.
    void Need(int64_t at, int64_t bytes, const std::string& field) const {
        // The sums are 64-bit, so 32-bit values from the file cannot wrap them. In a table of 10
        // bytes a U16 at 8 passes, as 8 + 2 is not over 10, and one at 9 is refused; zero bytes at
        // the very end pass.
        if (base_ + at < 0 || bytes < 0 || base_ + at + bytes > int64_t(end_ - begin_))
            Refuse(table_ + ": reading " + field + " runs past its end");
    }

private:
    // Checks the whole field of `bytes` bytes but returns only its first.
    uint32_t Byte(int64_t at, int64_t bytes, const std::string& field) const {
        Need(at, bytes, field);
        return data_[begin_ + size_t(base_ + at)];
    }

    const std::vector<uint8_t>& data_;
    std::string table_;
    size_t begin_, end_;
    int64_t base_ = 0;
};

// What a glyph costs and covers once its parts are placed. Composite adds these up for its parts
// instead of walking their points again.
struct GlyphExtent {
    int64_t vertices = 0;
    int64_t outlines = 1;  // how many outlines stb reads for it: itself and each part's
    // The points' box in font units, as stb holds them.
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Tells a glyph without points from one whose box is a single point at the origin.
    bool empty = true;
};

// State of one walk over one font. `tables_`, `locFormat_`, `glyphs_` and `outlines_` are filled
// by the first half of Run, and the later methods read them unchecked.
class FontWalk {
public:
    explicit FontWalk(const std::vector<uint8_t>& data) : data_(data) {}

    void Run(std::span<const uint32_t> codepoints) {
        Directory();
        Reader head = Table("head", true), hhea = Table("hhea", true), maxp = Table("maxp", true);
        Reader cmap = Table("cmap", true), hmtx = Table("hmtx", true);
        // Asked for as optional, so that a missing glyf or loca gets its own message below rather
        // than the general one.
        Reader loca = Table("loca", false), glyf = Table("glyf", false);
        if (!Has("glyf")) Refuse("no glyf table: only TrueType outlines are read, not CFF");
        if (!Has("loca")) Refuse("no loca table");

        locFormat_ = head.U16(50, "indexToLocFormat");
        if (locFormat_ > 1) Refuse("head: indexToLocFormat is " + std::to_string(locFormat_));
        glyphs_ = maxp.U16(4, "numGlyphs");
        if (glyphs_ == 0) Refuse("maxp: numGlyphs is 0");
        const int32_t ascent = hhea.S16(4, "ascender"), descent = hhea.S16(6, "descender");
        // The value is not used; the read only proves that the field lies inside hhea.
        hhea.S16(8, "lineGap");
        if (ascent <= descent) Refuse("hhea: the ascender does not lie above the descender");
        // With 10 glyphs and 4 long metrics, hmtx needs 4 * 4 + 2 * 6 = 28 bytes. More long
        // metrics than glyphs leave no side bearings to add, hence the max with 0.
        const uint32_t longMetrics = hhea.U16(34, "numberOfHMetrics");
        if (longMetrics == 0) Refuse("hhea: numberOfHMetrics is 0");
        // Each glyph past the long metrics has its own side bearing after them.
        hmtx.Need(
            0, 4 * int64_t(longMetrics) + 2 * std::max<int64_t>(0, int64_t(glyphs_) - longMetrics),
            "the metrics");

        // One offset more than there are glyphs, as a glyph ends where the next begins and the
        // last needs an end too.
        loca.Need(0, int64_t(glyphs_ + 1) * (locFormat_ == 0 ? 2 : 4), "the glyph offsets");
        outlines_.resize(glyphs_);
        for (uint32_t g = 0; g < glyphs_; ++g) {
            const uint32_t a = Loca(loca, g), b = Loca(loca, g + 1);
            // Done for all glyphs, not just those asked for, since a composite may name any of
            // them as a part. Glyph then cuts its reader from these offsets without another test.
            // Equal offsets are allowed and mean no outline.
            if (a > b || b > glyf.size())
                Refuse("loca: glyph " + std::to_string(g) + "'s outline lies outside glyf");
            outlines_[g] = {a, b};
        }

        const Reader map = Subtable(cmap);
        std::vector<uint32_t> used;
        // A character the font lacks maps to glyph 0, so glyph 0's outline is then walked like the
        // others.
        for (uint32_t cp : codepoints) {
            const uint32_t g = GlyphOf(map, cp);
            if (g >= glyphs_)
                Refuse("cmap: " + Hex(cp) + " maps to glyph " + std::to_string(g) + " of " +
                       std::to_string(glyphs_));
            used.push_back(g);
        }
        for (uint32_t g : used) Glyph(glyf, g, 0);
        // Kern is a fallback: stb asks it only when there is no GPOS table, so with both present
        // kern stays unread here too.
        if (Has("GPOS"))
            Gpos(Table("GPOS", false));
        else if (Has("kern"))
            Kern(Table("kern", false));
    }

private:
    // A half-open range: of file offsets in `tables_`, of offsets inside glyf in `outlines_`.
    struct Span {
        uint32_t begin = 0, end = 0;
    };

    void Directory() {
        const Reader file(data_, "the font file", 0, data_.size());
        const uint32_t version = file.U32(0, "sfntVersion");
        if (version == 0x74746366) Refuse("a font collection: one font to a file");
        if (version == 0x4F54544F) Refuse("CFF outlines: only TrueType outlines are read");
        if (version != 0x00010000 && version != 0x74727565)
            Refuse("not a TrueType font (sfntVersion)");
        const uint32_t count = file.U16(4, "numTables");
        // Covers all the records at once, 16 bytes each after a header of 12, before the loop goes
        // through them.
        file.Need(12, 16 * int64_t(count), "the table records");
        for (uint32_t i = 0; i < count; ++i) {
            const int64_t at = 12 + 16 * int64_t(i);
            std::string tag;
            for (int k = 0; k < 4; ++k) tag += char(file.U8(at + k, "tag"));
            if (tables_.count(tag)) continue;  // the first of a tag is the one stb reads
            // Kept in 64 bits for the sum below: in 32 bits, 0xFFFFFFFF + 2 would wrap to 1 and
            // pass the test.
            const uint64_t offset = file.U32(at + 8, "offset"),
                           length = file.U32(at + 12, "length");
            if (offset + length > data_.size())
                Refuse("the table '" + tag + "' lies past the end of the file");
            tables_[tag] = {uint32_t(offset), uint32_t(offset + length)};
        }
    }

    bool Has(const std::string& tag) const { return tables_.count(tag) != 0; }

    // A missing optional table comes back as a window of zero bytes, where a read is refused and
    // size() is 0.
    Reader Table(const std::string& tag, bool required) const {
        auto it = tables_.find(tag);
        if (it == tables_.end()) {
            if (required) Refuse("no " + tag + " table");
            return Reader(data_, tag, 0, 0);
        }
        // stb tells a missing table by its offset 0.
        if (it->second.begin == 0) Refuse("the table '" + tag + "' starts at offset 0");
        return Reader(data_, tag, it->second.begin, it->second.end);
    }

    // The short format stores half the offset: 50 stands for byte 100. Needs `locFormat_` to be
    // set already.
    uint32_t Loca(const Reader& loca, uint32_t g) const {
        return locFormat_ == 0 ? 2 * loca.U16(2 * int64_t(g), "offset")
                               : loca.U32(4 * int64_t(g), "offset");
    }

    // The subtable stb picks: the last Unicode one.
    static Reader Subtable(const Reader& cmap) {
        const uint32_t count = cmap.U16(2, "numTables");
        int64_t chosen = -1;
        for (uint32_t i = 0; i < count; ++i) {
            const int64_t record = 4 + 8 * int64_t(i);
            const uint32_t platform = cmap.U16(record, "platformID");
            const uint32_t encoding = cmap.U16(record + 2, "encodingID");
            // Each match overwrites the one before, yet each offset is tested, not just the one
            // kept. An offset is never negative, so -1 can stand for none found.
            if ((platform == 3 && (encoding == 1 || encoding == 10)) || platform == 0) {
                // stb reads each one's offset, the last one wins
                chosen = cmap.U32(record + 4, "subtableOffset");
                if (chosen >= cmap.size())
                    Refuse("cmap: a Unicode subtable lies outside the table");
            }
        }
        if (chosen < 0) Refuse("cmap: no Unicode subtable");
        // The subtable is bounded by the end of cmap, not by its own length field.
        return cmap.At(chosen);
    }

    // stb reads 32-bit fields into an int: one past its range is refused, not read.
    static uint32_t Signed(uint32_t v) {
        if (v > 0x7FFFFFFF) Refuse("cmap: a group's field is past the range of a code point");
        return v;
    }

    // stb's lookup of a code point, read for read.
    static uint32_t GlyphOf(const Reader& m, uint32_t cp) {
        const uint32_t format = m.U16(0, "format");
        // The length includes a header of 6 bytes: 262 leaves 256 entries, for codes 0 to 255. A
        // length below 6 gives a negative count, and no code matches.
        if (format == 0) {
            const int32_t bytes = int32_t(m.U16(2, "length"));
            return int64_t(cp) < bytes - 6 ? m.U8(6 + cp, "glyphIdArray") : 0;
        }
        // With first 32 and count 95 the codes 32 to 126 are held; 65 is entry 33, read at byte 10
        // + 66 = 76.
        if (format == 6) {
            const uint32_t first = m.U16(6, "firstCode"), count = m.U16(8, "entryCount");
            return cp >= first && cp < first + count
                       ? m.U16(10 + 2 * int64_t(cp - first), "glyphIdArray")
                       : 0;
        }
        // Finds the first segment whose end code is not below `cp`. The header fields steering the
        // search are taken from the file as they stand, even when they disagree with the segment
        // count; the checked reads bound what that can reach.
        if (format == 4) {
            const uint32_t segments = uint16_t(m.U16(6, "segCountX2") >> 1);
            uint32_t range = uint16_t(m.U16(8, "searchRange") >> 1);
            uint32_t selector = m.U16(10, "entrySelector");
            const uint32_t shift = uint16_t(m.U16(12, "rangeShift") >> 1);
            if (cp > 0xFFFF) return 0;
            const int64_t endCount = 14;
            int64_t search = endCount;
            // With 5 segments, range is 4, selector 2 and shift 1. For a code in segment 3, the
            // test against segment 1 moves search from 14 to 16, and the step back gives 14. Range
            // 2 looks at byte 18, segment 2, and moves there; range 1 looks at byte 20, segment 3,
            // and stays. Stepping forward gives 20, so item is (20 - 14) / 2 = 3.
            if (cp >= m.U16(search + 2 * int64_t(shift), "endCode")) search += 2 * int64_t(shift);
            search -= 2;
            // Ends for any selector, at most 65535 turns. After 16 halvings range is 0 and search
            // no longer moves.
            for (; selector; --selector) {
                range >>= 1;
                if (cp > m.U16(search + 2 * int64_t(range), "endCode"))
                    search += 2 * int64_t(range);
            }
            search += 2;
            const int64_t item = uint16_t((search - endCount) >> 1);
            // The end codes are followed by 2 bytes of padding, then the start codes, deltas and
            // range offsets, 2 bytes a segment each. With 5 segments they begin at 14, 26, 36 and
            // 46.
            const uint32_t start = m.U16(14 + 2 * int64_t(segments) + 2 + 2 * item, "startCode");
            const uint32_t last = m.U16(endCount + 2 * item, "endCode");
            // The search only finds where `cp` would be; a code in the gap between two segments is
            // turned away here.
            if (cp < start || cp > last) return 0;
            const int64_t offsets = 14 + 6 * int64_t(segments) + 2 + 2 * item;
            const uint32_t offset = m.U16(offsets, "idRangeOffset");
            // The sum is taken modulo 65536: code 65 with a delta of -29 gives glyph 36.
            if (offset == 0)
                return uint16_t(cp + m.S16(14 + 4 * int64_t(segments) + 2 + 2 * item, "idDelta"));
            // The range offset counts from its own position in the table, which is why `offsets`
            // is added back.
            return m.U16(offset + 2 * int64_t(cp - start) + offsets, "glyphIdArray");
        }
        if (format == 12 || format == 13) {
            const uint32_t groups = m.U32(12, "numGroups");
            // Also keeps the cast below in range: a table shorter than 4 GB holds fewer than 2^31
            // groups of 12 bytes.
            m.Need(16, 12 * int64_t(groups), "the groups");
            int64_t low = 0, high = int32_t(groups);
            // Searches the half-open range from `low` to `high`, which shrinks each turn. Groups
            // out of order can make it miss a code, but not run on.
            while (low < high) {
                const int64_t mid = low + ((high - low) >> 1);
                const uint32_t first = Signed(m.U32(16 + mid * 12, "startCharCode"));
                const uint32_t last = Signed(m.U32(16 + mid * 12 + 4, "endCharCode"));
                if (cp < first) {
                    high = mid;
                } else if (cp > last) {
                    low = mid + 1;
                } else {
                    const uint32_t glyph = Signed(m.U32(16 + mid * 12 + 8, "startGlyphID"));
                    // Format 12 numbers the glyphs on through a group, format 13 gives the whole
                    // group one glyph. With a start glyph of 100, the fourth code gives 103 or
                    // 100. Both terms are below 2^31, so the sum cannot wrap and slip under the
                    // glyph count in Run.
                    return format == 12 ? glyph + (cp - first) : glyph;
                }
            }
            return 0;
        }
        Refuse("cmap: a subtable of format " + std::to_string(format) + ", which is not read");
    }

    // One glyph's outline as stb builds it, with its parts; memoised, as parts are shared.
    const GlyphExtent& Glyph(const Reader& glyf, uint32_t g, int depth) {
        static const GlyphExtent kNone;
        if (g >= glyphs_) return kNone;  // stb draws nothing for a glyph past the count
        // References into a std::map survive later insertions, so a caller may keep the result
        // while other glyphs are added.
        if (auto it = extents_.find(g); it != extents_.end()) return it->second;
        const std::string name = "glyph " + std::to_string(g);
        if (depth > kMaxPartDepth) Refuse("glyf: " + name + " has parts nested too deep");
        // `walking_` holds the glyphs on the path from the one asked for down to this one. Meeting
        // one again means a cycle, which the memo cannot catch, as an extent is stored only once
        // finished.
        if (!walking_.insert(g).second) Refuse("glyf: " + name + " is a part of itself");
        GlyphExtent e;
        const Span s = outlines_[g];
        if (s.begin != s.end) {
            // Bounded by the glyph's own span rather than the whole of glyf, so an outline cannot
            // run on into the next glyph's bytes.
            const Reader own(data_, "glyf: " + name, tables_.at("glyf").begin + s.begin,
                             tables_.at("glyf").begin + s.end);
            const int32_t contours = own.S16(0, "numberOfContours");
            const int32_t x0 = own.S16(2, "xMin"), y0 = own.S16(4, "yMin");
            const int32_t x1 = own.S16(6, "xMax"), y1 = own.S16(8, "yMax");
            // The atlas packer sizes the glyph's cell from its box, outline or not: a box turned
            // inside out would have it step back before the atlas.
            if (x0 > x1 || y0 > y1) Refuse("glyf: " + name + "'s box is inside out");
            // Points outside the box are only clipped by the rasterizer: they may stay.
            if (contours > 0)
                Simple(own, name, contours, e);
            else if (contours < 0)
                Composite(glyf, own, name, depth, e);
        }
        walking_.erase(g);
        return extents_.emplace(g, e).first->second;
    }

    // The first point replaces the zero box, which would otherwise pull the origin into each
    // glyph's extent.
    static void Grow(GlyphExtent& e, double x, double y) {
        if (e.empty) {
            e.x0 = e.x1 = x;
            e.y0 = e.y1 = y;
            e.empty = false;
        }
        e.x0 = std::min(e.x0, x);
        e.x1 = std::max(e.x1, x);
        e.y0 = std::min(e.y0, y);
        e.y1 = std::max(e.y1, y);
    }

    // Reads in the order the data lies: contour ends from byte 10, instructions, flags, then all x
    // and all y coordinates. `at` carries the position from one to the next, so no step can be
    // moved or left out.
    static void Simple(const Reader& r, const std::string& name, int32_t contours, GlyphExtent& e) {
        uint32_t previous = 0;
        std::vector<uint32_t> ends(static_cast<size_t>(contours));
        for (int32_t k = 0; k < contours; ++k) {
            ends[size_t(k)] = r.U16(10 + 2 * int64_t(k), "endPtsOfContours");
            // Rising ends give each contour a point at least and make the last end the highest, so
            // it alone yields the point count: ends 3 and 7 mean 8 points.
            if (k > 0 && ends[size_t(k)] <= previous)
                Refuse("glyf: " + name + "'s contours do not end in order");
            previous = ends[size_t(k)];
        }
        const uint32_t instructions = r.U16(10 + 2 * int64_t(contours), "instructionLength");
        // Steps over the instructions: with 2 contours and 5 bytes of them, their length is at
        // byte 14 and the flags start at 12 + 4 + 5 = 21.
        int64_t at = 12 + 2 * int64_t(contours) + instructions;
        const uint32_t n = 1 + ends.back();
        std::vector<uint8_t> flags(n);
        for (uint32_t i = 0, repeat = 0; i < n; ++i) {
            if (repeat == 0) {
                flags[i] = uint8_t(r.U8(at++, "flags"));
                // Bit 8 says a count of further points with the same flags follows: 9 then 3
                // covers four points. A count reaching past the last point is cut off by the loop.
                if (flags[i] & 8) repeat = r.U8(at++, "flags");
            } else {
                flags[i] = flags[i - 1];
                --repeat;
            }
        }
        std::vector<int16_t> xs(n), ys(n);
        for (int axis = 0; axis < 2; ++axis) {
            const uint8_t shortBit = axis == 0 ? 2 : 4, sameBit = axis == 0 ? 16 : 32;
            std::vector<int16_t>& out = axis == 0 ? xs : ys;
            int32_t v = 0;
            for (uint32_t i = 0; i < n; ++i) {
                // Coordinates are steps from the point before. A short one is a single byte whose
                // sign is the same bit: 10 means +10 with it and -10 without. A long one with the
                // same bit set takes no bytes and repeats the last value.
                if (flags[i] & shortBit) {
                    const int32_t d = int32_t(r.U8(at++, "coordinates"));
                    v += (flags[i] & sameBit) ? d : -d;
                } else if (!(flags[i] & sameBit)) {
                    v += r.S16(at, "coordinates");
                    at += 2;
                }
                // Wraps to 16 bits as stb's own points do: a running sum of 40000 is held as
                // -25536. The sum itself goes on unwrapped.
                out[i] = int16_t(v);
            }
        }
        // stb reads the point after a contour's first when that one is off the curve.
        uint32_t first = 0;
        for (uint32_t end : ends) {
            // Relies on the ends being in order: `first` equals `end` just when the contour has
            // one point.
            if (first == end && !(flags[first] & 1))
                Refuse("glyf: " + name + " has a contour of one point off the curve");
            first = end + 1;
        }
        for (uint32_t i = 0; i < n; ++i) Grow(e, xs[i], ys[i]);
        // The room stb sets aside for the outline, not the exact count: 8 points in 2 contours
        // give 12.
        e.vertices = int64_t(n) + 2 * contours;
    }

    // Goes through the part records until one lacks the flag for more. A glyph that never clears
    // it runs into the end of its own span and is refused there.
    void Composite(const Reader& glyf, const Reader& r, const std::string& name, int depth,
                   GlyphExtent& e) {
        int64_t at = 10;
        for (bool more = true; more;) {
            const uint32_t flags = r.U16(at, "flags"), part = r.U16(at + 2, "glyphIndex");
            at += 4;
            if (!(flags & 2)) Refuse("glyf: " + name + " places a part by its points, not read");
            // The 2 by 2 matrix column by column, then the offset; the identity for a part with no
            // scale.
            double m[6] = {1, 0, 0, 1, 0, 0};
            if (flags & 1) {
                m[4] = r.S16(at, "argument1");
                m[5] = r.S16(at + 2, "argument2");
                at += 4;
            } else {
                // The cast brings the sign back: the byte 0xF6 is an offset of -10.
                m[4] = int8_t(r.U8(at, "argument1"));
                m[5] = int8_t(r.U8(at + 1, "argument2"));
                at += 2;
            }
            // Signed fixed point with 14 fraction bits: 0x4000 is 1 and 0x6000 is 1.5. Each call
            // moves `at`, so the calls below must stay in the file's order.
            auto f2dot14 = [&](const char* field) {
                const double v = r.S16(at, field) / 16384.0f;
                at += 2;
                return v;
            };
            if (flags & (1 << 3)) {
                m[0] = m[3] = f2dot14("scale");
            } else if (flags & (1 << 6)) {
                m[0] = f2dot14("xscale");
                m[3] = f2dot14("yscale");
            } else if (flags & (1 << 7)) {
                m[0] = f2dot14("xscale");
                m[1] = f2dot14("scale01");
                m[2] = f2dot14("scale10");
                m[3] = f2dot14("yscale");
            }
            const GlyphExtent& p = Glyph(glyf, part, depth + 1);
            if (!p.empty) {
                // stb scales the placed points once more by the length of each matrix column.
                const double sx = std::sqrt(m[0] * m[0] + m[1] * m[1]);
                const double sy = std::sqrt(m[2] * m[2] + m[3] * m[3]);
                // The corners are enough: a matrix and an offset put a box's extremes at its
                // corners. A turned part's box may come out larger than its points need, which can
                // only refuse more.
                for (double x : {p.x0, p.x1})
                    for (double y : {p.y0, p.y1}) {
                        // With a scale of 0.5 and an offset of 100, x = 200 is placed at 0.5 *
                        // (100 + 100) = 100.
                        const double px = sx * (m[0] * x + m[2] * y + m[4]);
                        const double py = sy * (m[1] * x + m[3] * y + m[5]);
                        if (std::fabs(px) > 32767 || std::fabs(py) > 32767)
                            Refuse("glyf: " + name + " places a part past the coordinates' range");
                        // Cut towards zero, as a conversion to stb's 16-bit coordinates does; the
                        // test above keeps the value within their range.
                        Grow(e, std::trunc(px), std::trunc(py));
                    }
            }
            // A part used twice is added twice, though the memo has it walked once. Testing the
            // limits after each part keeps the sums far from overflow.
            e.vertices += p.vertices;
            e.outlines += p.outlines;
            if (e.outlines > kMaxOutlines)
                Refuse("glyf: " + name + " has over " + std::to_string(kMaxOutlines) + " parts");
            if (e.vertices > kMaxVertices)
                Refuse("glyf: " + name + " has over " + std::to_string(kMaxVertices) +
                       " points with its parts");
            more = flags & (1 << 5);
        }
    }

    // Returns without a complaint where stb would take no kerning from the table. The pairs start
    // at byte 18 with 6 bytes each, so two of them need the bytes up to 29.
    void Kern(const Reader& kern) const {
        if (kern.U16(2, "nTables") < 1) return;
        if (kern.U16(8, "coverage") != 1) return;
        const uint32_t pairs = kern.U16(10, "nPairs");
        kern.Need(18, 6 * int64_t(pairs), "the kerning pairs");
        // stb reads a pair's two glyphs as one int: the left one must stay below 0x8000.
        for (uint32_t i = 0; i < pairs; ++i) {
            const uint32_t left = kern.U16(18 + 6 * int64_t(i), "left");
            const uint32_t right = kern.U16(20 + 6 * int64_t(i), "right");
            if (left >= std::min<uint32_t>(glyphs_, 0x8000) || right >= glyphs_)
                Refuse("kern: pair " + std::to_string(i) + " names glyphs " + std::to_string(left) +
                       " and " + std::to_string(right) + " of " + std::to_string(glyphs_));
        }
    }

    // The largest index a coverage table gives a glyph it holds.
    static int64_t MaxCoverage(const Reader& c) {
        const uint32_t format = c.U16(0, "coverage format");
        // The same -1 comes back for an unknown format and for a table that holds no glyph;
        // PairSubtable stops on either.
        if (format != 1 && format != 2) return -1;
        const uint32_t count = c.U16(2, "coverage count");
        if (format == 1) {
            c.Need(4, 2 * int64_t(count), "the coverage glyphs");
            return int64_t(count) - 1;
        }
        c.Need(4, 6 * int64_t(count), "the coverage ranges");
        int64_t most = -1;
        for (uint32_t i = 0; i < count; ++i) {
            const int64_t at = 4 + 6 * int64_t(i);
            const uint32_t first = c.U16(at, "startGlyphID"), last = c.U16(at + 2, "endGlyphID");
            // Glyphs 10 to 14 with a start index of 3 reach index 3 + 14 - 10 = 7. A range whose
            // ends are swapped holds nothing, and skipping it also keeps the subtraction from
            // wrapping.
            if (first <= last)
                most = std::max<int64_t>(most, c.U16(at + 4, "startCoverageIndex") + last - first);
        }
        return most;
    }

    // Proves the space for the classes without looking at their values. Another format passes with
    // nothing more read.
    static void ClassDef(const Reader& c) {
        const uint32_t format = c.U16(0, "class format");
        if (format == 1) {
            c.U16(2, "startGlyphID");
            c.Need(6, 2 * int64_t(c.U16(4, "glyphCount")), "the classes");
        } else if (format == 2) {
            c.Need(4, 6 * int64_t(c.U16(2, "classRangeCount")), "the class ranges");
        }
    }

    static void PairSubtable(const Reader& t) {
        const uint32_t format = t.U16(0, "posFormat");
        const int64_t coverage = MaxCoverage(t.At(t.U16(2, "coverageOffset")));
        if (coverage < 0) return;  // stb reads nothing past a coverage it does not know
        if (format != 1 && format != 2) return;
        // With exactly these formats a pair carries one 2-byte value and a class record is one
        // such value; the sizes 4 and 2 below depend on it.
        if (t.U16(4, "valueFormat1") != 4 || t.U16(6, "valueFormat2") != 0) return;
        if (format == 1) {
            const uint32_t sets = t.U16(8, "pairSetCount");
            // stb reads a set's offset and count before it asks whether the set exists.
            for (int64_t i = 0; i <= coverage; ++i) {
                const Reader set = t.At(t.U16(10 + 2 * i, "pairSetOffsets"));
                const uint32_t count = set.U16(0, "pairValueCount");
                // Past `sets` only the offset and count must be readable. For a set that exists, 3
                // pairs need 12 bytes after the count.
                if (i < sets) set.Need(2, 4 * int64_t(count), "the pair values");
            }
        } else {
            ClassDef(t.At(t.U16(8, "classDef1Offset")));
            ClassDef(t.At(t.U16(10, "classDef2Offset")));
            const uint32_t first = t.U16(12, "class1Count"), second = t.U16(14, "class2Count");
            // One value for each pair of classes: 4 by 3 classes take 24 bytes. The cast makes the
            // product 64-bit, as two 16-bit counts can overflow 32 bits here.
            t.Need(16, 2 * int64_t(first) * second, "the class records");
        }
    }

    static void Gpos(const Reader& gpos) {
        if (gpos.U16(0, "majorVersion") != 1 || gpos.U16(2, "minorVersion") != 0) return;
        const Reader list = gpos.At(gpos.U16(8, "lookupListOffset"));
        const uint32_t lookups = list.U16(0, "lookupCount");
        if (lookups > kMaxLookups) Refuse("GPOS: " + std::to_string(lookups) + " lookups");
        std::set<int64_t> seen;
        int pairSubtables = 0;
        for (uint32_t i = 0; i < lookups; ++i) {
            const Reader lookup = list.At(list.U16(2 + 2 * int64_t(i), "lookupOffsets"));
            const uint32_t type = lookup.U16(0, "lookupType");
            // Read before the type is tested, so a lookup cut short is refused whatever its type.
            const uint32_t count = lookup.U16(4, "subTableCount");
            if (type != 2) continue;
            // Counts a shared subtable at each use, since a kerning query pays for each; the check
            // right after keeps the sum small.
            pairSubtables += int(count);
            if (pairSubtables > kMaxPairSubtables)
                Refuse("GPOS: over " + std::to_string(kMaxPairSubtables) +
                       " pair adjustment subtables");
            for (uint32_t k = 0; k < count; ++k) {
                const int64_t offset = lookup.U16(6 + 2 * int64_t(k), "subtableOffsets");
                const Reader table = lookup.At(offset);
                // Lookups may share a subtable. Its position in GPOS identifies it, so it is
                // checked once however many offsets lead there.
                if (seen.insert(table.where()).second) PairSubtable(table);
            }
        }
    }

    const std::vector<uint8_t>& data_;
    std::map<std::string, Span> tables_;
    uint32_t locFormat_ = 0, glyphs_ = 0;
    std::vector<Span> outlines_;
    std::map<uint32_t, GlyphExtent> extents_;
    std::set<uint32_t> walking_;
};

}  // namespace

// `error` is written only on failure and keeps its old content on success. Other exceptions, such
// as a failed allocation, pass through to the caller.
bool TrueTypeCheck::Check(const std::vector<uint8_t>& font, std::span<const uint32_t> codepoints,
                          std::string& error) {
    try {
        FontWalk(font).Run(codepoints);
        return true;
    } catch (const Refusal& r) {
        error = r.why;
        return false;
    }
}

}  // namespace engine
