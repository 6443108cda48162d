// make_note_pictures — draws the readable notes of the building as paper pictures (PNG) for the
// notes canvas: a stained page with the text in an italic hand, wrapped to the page.
//
//   build/tools/make_note_pictures assets/textures/notes
//
// The texts live here, next to the pictures they make; rerun after editing one.
#include <stb_image_write.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Turns a fixed table of texts into one 512 by 640 PNG each. The program loads the first font file
// it can open, then for each entry paints a paper background in floats, wraps the text to the
// width between the margins, blends the glyphs over the paper and writes the result as 8-bit RGB.
// Nothing is random: the grain and the shifted line starts come from a hash of position, so a
// rerun with the same font and texts gives the same pixels.
struct NoteText {
    const char* file;
    const char* text;
};

// The first string becomes the file name, without folder or extension, so it must be unique or a
// later picture overwrites an earlier one. A double newline in the text leaves a blank line on the
// page.
const NoteText kNotes[] = {
    {"day_one",
     "Day one.\n\nIt walks the halls when the lights buzz.\n\nIt hears everything that falls."},
    {"motto",
     "Motto of the institute, carved over the old doors:\n\nFind your lesson in the abyss.\n\n"
     "Our machines only speak Spanish."},
    {"spare_parts", "The cafe staff kept spare parts behind the counter."},
    {"server_room", "The server room answers only to the truth:\n\nthe abyss never forgets you."},
    {"keycards", "Keycards open the lobby.\n\nMorvane keeps one with the servers."},
};

constexpr int kWidth = 512, kHeight = 640, kMargin = 44;
constexpr float kFontPixels = 42;  // a phone shows the page about 300 points high

struct Rgb {
    float r, g, b;
};

// Cheap repeatable noise for the paper's grain and stains.
float Hash(int x, int y) {
    // Unsigned arithmetic lets the products wrap without undefined behaviour. The low 16 bits are
    // scaled to 0 to 1, both ends included.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>(h & 0xffff) / 65535.0f;
}

// Breaks at spaces only and keeps each newline as a line end. Widths are summed from the same
// advances, without kerning, that Draw uses to move the pen, so the two agree. Each byte is taken
// as one codepoint, so the texts must stay plain ASCII.
std::vector<std::string> Wrap(const stbtt_fontinfo& font, float scale, const std::string& text,
                              int width) {
    std::vector<std::string> lines;
    std::istringstream paragraphs(text);
    std::string paragraph;
    while (std::getline(paragraphs, paragraph)) {
        std::istringstream words(paragraph);
        std::string word, line;
        auto widthOf = [&](const std::string& s) {
            float w = 0;
            for (unsigned char c : s) {
                int advance, bearing;
                stbtt_GetCodepointHMetrics(&font, c, &advance, &bearing);
                w += advance * scale;
            }
            return w;
        };
        while (words >> word) {
            std::string candidate = line.empty() ? word : line + " " + word;
            // The empty check keeps a word wider than the page from pushing a blank line before
            // itself; it gets its own line and overruns.
            if (widthOf(candidate) > width && !line.empty()) {
                lines.push_back(line);
                line = word;
            } else {
                line = candidate;
            }
        }
        // Also runs for an empty paragraph, which is how blank lines survive.
        lines.push_back(line);
    }
    return lines;
}

bool Draw(const stbtt_fontinfo& font, const NoteText& note, const std::string& dir) {
    std::vector<Rgb> page(kWidth * kHeight);
    // Yellowed paper, darker towards the edges, a coffee ring and grain.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The edge shading fades over 60 pixels: at x = 30, halfway down the page, edge is 0.5
            // and shade 0.85 before grain and ring, against 0.78 at the border and 0.92 further
            // in.
            float ex = std::min(x, kWidth - 1 - x) / 60.0f,
                  ey = std::min(y, kHeight - 1 - y) / 60.0f;
            float edge = std::clamp(std::min(ex, ey), 0.0f, 1.0f);
            float grain =
                (Hash(x / 4, y / 4) - 0.5f) * 0.025f;  // coarse, so the picture packs small
            // The ring low in a corner, below the longest note's last line.
            float dx = x - kWidth * 0.74f, dy = y - kHeight * 0.86f;
            // A Gaussian around a radius of 56 pixels: 0.12 darker on the circle, about 0.044 six
            // pixels to either side.
            float ring =
                std::exp(-std::pow((std::sqrt(dx * dx + dy * dy) - 56) / 6.0f, 2.0f)) * 0.12f;
            float shade = 0.78f + 0.14f * edge + grain - ring;
            page[y * kWidth + x] = {shade * 0.93f, shade * 0.86f, shade * 0.68f};
        }
    float scale = stbtt_ScaleForPixelHeight(&font, kFontPixels);
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
    // descent is negative below the baseline, so subtracting it adds to the height.
    float lineHeight = (ascent - descent + gap) * scale * 1.15f;
    std::vector<std::string> lines = Wrap(font, scale, note.text, kWidth - 2 * kMargin);
    const Rgb ink{0.12f, 0.14f, 0.22f};
    float baseline = kMargin + ascent * scale;
    for (size_t li = 0; li < lines.size(); ++li, baseline += lineHeight) {
        float x = kMargin + (Hash(static_cast<int>(li), 7) - 0.5f) * 6;  // an uneven left hand
        for (unsigned char c : lines[li]) {
            int w, h, ox, oy;
            unsigned char* glyph =
                stbtt_GetCodepointBitmap(&font, scale, scale, c, &w, &h, &ox, &oy);
            // Only the drawing position is truncated; x keeps its fraction, so rounding does not
            // build up along a line.
            int gx0 = static_cast<int>(x) + ox, gy0 = static_cast<int>(baseline) + oy;
            for (int gy = 0; gy < h; ++gy)
                for (int gx = 0; gx < w; ++gx) {
                    int px = gx0 + gx, py = gy0 + gy;
                    // Text past the page border is cut off here without an error.
                    if (px < 0 || py < 0 || px >= kWidth || py >= kHeight) continue;
                    float a = glyph[gy * w + gx] / 255.0f * 0.92f;
                    Rgb& p = page[py * kWidth + px];
                    p = {p.r + (ink.r - p.r) * a, p.g + (ink.g - p.g) * a, p.b + (ink.b - p.b) * a};
                }
            stbtt_FreeBitmap(glyph, nullptr);
            int advance, bearing;
            stbtt_GetCodepointHMetrics(&font, c, &advance, &bearing);
            x += advance * scale;
        }
    }
    std::vector<uint8_t> rgb(kWidth * kHeight * 3);
    for (size_t i = 0; i < page.size(); ++i) {
        rgb[i * 3 + 0] = static_cast<uint8_t>(std::clamp(page[i].r, 0.0f, 1.0f) * 255);
        rgb[i * 3 + 1] = static_cast<uint8_t>(std::clamp(page[i].g, 0.0f, 1.0f) * 255);
        rgb[i * 3 + 2] = static_cast<uint8_t>(std::clamp(page[i].b, 0.0f, 1.0f) * 255);
    }
    std::string path = dir + "/" + note.file + ".png";
    if (!stbi_write_png(path.c_str(), kWidth, kHeight, 3, rgb.data(), kWidth * 3)) {
        std::fprintf(stderr, "make_note_pictures: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "assets/textures/notes";
    const char* fonts[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSerif-Italic.ttf",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    // stb_truetype keeps a pointer into this buffer instead of copying it, so it must outlive
    // font.
    std::vector<unsigned char> data;
    for (const char* f : fonts) {
        std::ifstream in(f, std::ios::binary);
        if (!in) continue;
        data.assign(std::istreambuf_iterator<char>(in), {});
        break;
    }
    stbtt_fontinfo font;
    if (data.empty() || !stbtt_InitFont(&font, data.data(), 0)) {
        std::fprintf(stderr, "make_note_pictures: no DejaVu font found\n");
        return 1;
    }
    for (const NoteText& n : kNotes)
        if (!Draw(font, n, dir)) return 1;
    return 0;
}
