/*
 * Draws the 2D layer over the frame: canvases, captions and touch controls, all reduced to quads
 * in screen pixels. Begin sets the GL state and the frame's size, the drawing calls append six
 * vertices a quad to vertices_, and End flushes the rest and restores part of the state. Use
 * flushes whenever the program or texture changes, so draw order is kept and neighbouring quads of
 * one kind share a draw. Font supplies the glyph atlases, uploading each to a texture when it is
 * first baked. Drawing calls belong between Begin and End, since they rely on the counter, size
 * and vertex array set there.
 */
#include "platform/render/gl_ui_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/audio/captions.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/caption_layout.h"
#include "platform/ui/image.h"
#include "platform/ui/touch_controls.h"

namespace engine::gl {
namespace {

// The values are used as the blend factor in the textured fragment stage, so they must stay
// exactly 0 and 1. For circles the same vertex field carries the radius instead.
enum Mode { kImage = 0, kGlyph = 1 };

// Shared by all three programs. Positions are pixels with y down, hence the negated y: on an 800 x
// 600 screen, (0, 0) goes to clip (-1, 1) and (800, 600) to (1, -1).
const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
layout(location = 4) in vec4 aRim;
layout(location = 5) in float aRimWidth;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
flat out float vMode;
flat out vec4 vRim;
flat out float vRimWidth;
void main() {
    vUv = aUv;
    vColor = aColor;
    vMode = aMode;
    vRim = aRim;
    vRimWidth = aRimWidth;
    vec2 ndc = aPos / uScreen * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
}
)";

// Panels: the vertex colour alone (on a software rasterizer a texture fetch triples the cost
// of a pixel).
const char* kSolidFragment = R"(#version 300 es
precision mediump float;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// One shader serves pictures and glyphs without a branch. The atlas has only a red channel, so a
// glyph takes white with that red as alpha, and the vertex colour then tints it.
const char* kTexturedFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
flat in float vMode;  // 0 image: the texel; 1 glyph: white with the atlas's coverage as alpha
out vec4 fragColor;
void main() {
    vec4 t = texture(uTexture, vUv);
    fragColor = vColor * mix(t, vec4(1.0, 1.0, 1.0, t.r), vMode);
}
)";

// Circles, each one quad round it: the fill, the rim laid over it, and the edge antialiased
// over a pixel, all from the distance to the centre. Arithmetic alone costs a software
// rasterizer far less per pixel than a fetch, and far less per circle than the hundred thin
// triangles of a polygon with fringes.
const char* kCircleFragment = R"(#version 300 es
precision highp float;  // distances in pixels, squared past half precision's range
in vec2 vUv;            // from the centre, in pixels
in vec4 vColor;         // the fill
flat in float vMode;    // the radius
flat in vec4 vRim;
flat in float vRimWidth;
out vec4 fragColor;
void main() {
    float d = length(vUv);
    float edge = clamp(vMode + 0.5 - d, 0.0, 1.0);
    float rim = clamp(d - (vMode - vRimWidth) + 0.5, 0.0, 1.0) * min(vRimWidth, 1.0);
    // The rim over the fill, as if drawn one after the other.
    float rimAlpha = vRim.a * rim, fillAlpha = vColor.a * (1.0 - rimAlpha);
    float alpha = rimAlpha + fillAlpha;
    vec3 rgb = (vRim.rgb * rimAlpha + vColor.rgb * fillAlpha) / max(alpha, 1e-4);
    fragColor = vec4(rgb, alpha * edge);
}
)";

}  // namespace

// ---------------------------------------------------------------------------------------------
Font::Font() {
    // The atlas cache knows nothing of GL; this callback lets it free the texture of an atlas it
    // drops. An atlas without a texture yet has 0 and is passed over.
    atlases_.SetRelease([](Atlas& a) {
        GLuint t = a.texture;
        if (t) glDeleteTextures(1, &t);
    });
}

Font::~Font() {
    atlases_.Clear();
}

// Returns the atlas for a face size, uploading it only when the cache reports that it has just
// been baked. Later calls for the same size return early and touch no GL state. On a fresh bake
// the atlas is left bound to the active texture unit; Flush binds its own texture again before
// drawing.
const Font::Atlas& Font::AtlasFor(int pixelHeight, bool mipmapped) {
    bool baked = false;
    Atlas& atlas = atlases_.Get(face_, pixelHeight, mipmapped, baked);
    if (!baked) return atlas;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    atlas.texture = texture;
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows are one byte a texel and tightly packed. With the default alignment of 4, a 510-wide
    // atlas would be read as 512 bytes a row and come out slanted. The default is put back below
    // for other uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width, atlas.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                 atlas.pixels.empty() ? nullptr : atlas.pixels.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    if (mipmapped) {
        glGenerateMipmap(GL_TEXTURE_2D);
        // Stops at level 3, an eighth of the size: in smaller levels neighbouring glyphs would run
        // ever more into one another.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 3);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    atlas.pixels = {};  // on the GPU now
    return atlas;
}

// ---------------------------------------------------------------------------------------------
bool UiRenderer::Init(TextureCache& textures, const std::string& fontPath, std::string& error) {
    textures_ = &textures;
    // A program that fails to build ends Init with its message in `error`. The destructor deletes
    // whatever was made until then, since handles not yet created are 0.
    solidProgram_ = BuildProgram(kVertex, kSolidFragment, error);
    if (!solidProgram_) return false;
    texturedProgram_ = BuildProgram(kVertex, kTexturedFragment, error);
    if (!texturedProgram_) return false;
    circleProgram_ = BuildProgram(kVertex, kCircleFragment, error);
    if (!circleProgram_) return false;
    uCircleScreen_ = glGetUniformLocation(circleProgram_, "uScreen");
    uSolidScreen_ = glGetUniformLocation(solidProgram_, "uScreen");
    uTexturedScreen_ = glGetUniformLocation(texturedProgram_, "uScreen");
    uTexture_ = glGetUniformLocation(texturedProgram_, "uTexture");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    // The buffer must be bound before the attribute pointers are set, because the vertex array
    // records it with each pointer. Flush and Begin later replace only the storage of this same
    // buffer, so the pointers stay valid.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, x));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, u));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, r));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, mode));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, rimR));
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 1, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, rimWidth));
    glBindVertexArray(0);
    vertices_.reserve(4096);
    std::string fontError;
    // A missing font is only a warning: Text and TextWidth return early while no font is loaded,
    // and panels, images and circles still draw.
    if (!font_.Load(fontPath, fontError)) Log::Warning("labels will not draw: " + fontError);
    return true;
}

UiRenderer::~UiRenderer() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (solidProgram_) glDeleteProgram(solidProgram_);
    if (circleProgram_) glDeleteProgram(circleProgram_);
    if (texturedProgram_) glDeleteProgram(texturedProgram_);
}

// Starts a frame: drops leftover vertices, resets the batch and sets the state and uniforms that
// later draws count on. The screen size goes to all three programs here, as a uniform belongs to
// the program that was in use when it was set.
void UiRenderer::Begin(int width, int height, DrawCounter& draws) {
    width_ = width;
    height_ = height;
    draws_ = &draws;
    vertices_.clear();
    quads_ = 0;
    // A fresh store for the frame, once: on a GPU the last frame's draws may still read the old.
    if (bufferCapacity_ > 0) {
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bufferCapacity_ * sizeof(Vertex)), nullptr,
                     GL_DYNAMIC_DRAW);
    }
    bufferUsed_ = 0;
    batchKind_ = Batch::Solid;
    batchTexture_ = 0;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha is blended with its own factors so that coverage adds up: alpha 0.5 over a clear
    // target leaves 0.5, where GL_SRC_ALPHA for alpha too would leave 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(texturedProgram_);
    glUniform2f(uTexturedScreen_, float(width), float(height));
    glUniform1i(uTexture_, 0);
    glUseProgram(circleProgram_);
    glUniform2f(uCircleScreen_, float(width), float(height));
    glUseProgram(solidProgram_);
    glUniform2f(uSolidScreen_, float(width), float(height));
    glBindVertexArray(vao_);
}

// Has to be called before a quad's vertices are appended: Flush draws everything gathered so far
// with the old program and texture, and only then does the batch change. Quads that alternate
// between kinds therefore cost a draw each.
void UiRenderer::Use(Batch kind, GLuint texture) {
    if (kind != batchKind_ || texture != batchTexture_) {
        Flush();
        batchKind_ = kind;
        batchTexture_ = texture;
    }
}

// Appends two triangles, a-b-d and a-d-e, sharing the diagonal from (x0, y0) to (x1, y1). Texture
// 0 selects the solid program, which ignores the coordinates and mode. The rim fields are left out
// as only circles use them.
void UiRenderer::Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1,
                      float v1, Color c, float mode, GLuint texture) {
    Use(texture ? Batch::Textured : Batch::Solid, texture);
    Vertex a{x0, y0, u0, v0, c.r, c.g, c.b, c.a, mode};
    Vertex b{x1, y0, u1, v0, c.r, c.g, c.b, c.a, mode};
    Vertex d{x1, y1, u1, v1, c.r, c.g, c.b, c.a, mode};
    Vertex e{x0, y1, u0, v1, c.r, c.g, c.b, c.a, mode};
    vertices_.insert(vertices_.end(), {a, b, d, a, d, e});
}

void UiRenderer::Fill(const Rect& r, Color c) {
    Quad(r.x, r.y, r.x + r.width, r.y + r.height, 0, 0, 1, 1, c, 0, 0);
}

// Stretches the whole texture over the rectangle, tinted by the colour. If the texture is 0, Quad
// draws a plain panel of that colour instead.
void UiRenderer::Image(const Rect& r, Color c, GLuint texture) {
    Quad(r.x, r.y, r.x + r.width, r.y + r.height, 0, 0, 1, 1, c, kImage, texture);
}

// The texture coordinates carry the corner's offset from the centre in pixels and the mode carries
// the radius, so the fragment stage can measure its distance. With radius 10 and rim 3, the rim
// fades in from distance 6.5 to 7.5, the edge is at half strength at 10 and gone at 10.5, inside
// the quad's half size of 11.
void UiRenderer::Circle(Vector2 p, float radius, Color fill, float rimWidth, Color rim) {
    Use(Batch::Circles);
    const float half = radius + 1;  // the antialiased edge reaches half a pixel past the radius
    auto corner = [&](float dx, float dy) {
        return Vertex{p.x + dx, p.y + dy, dx,    dy,    fill.r, fill.g, fill.b,
                      fill.a,   radius,   rim.r, rim.g, rim.b,  rim.a,  rimWidth};
    };
    Vertex a = corner(-half, -half), b = corner(half, -half), d = corner(half, half),
           e = corner(-half, half);
    vertices_.insert(vertices_.end(), {a, b, d, a, d, e});
}

// Decodes the text to code points, splits them into lines, then places each line's glyphs as
// textured quads. The size is rounded to a whole pixel, so 20.4 uses the 20-pixel atlas. Text is
// not clipped: a word wider than the rectangle, or more lines than fit its height, runs over the
// edge.
void UiRenderer::Text(const std::string& text, const Rect& r, float pixelHeight, Color c,
                      TextAlign align) {
    // A faded-out label (a title card after its fade) would still cost its glyphs' pixels.
    if (!font_.loaded() || text.empty() || pixelHeight < 1 || c.a <= 0) return;
    const Font::Atlas& atlas = font_.AtlasFor(int(std::lround(pixelHeight)));
    codepoints_.clear();
    for (size_t i = 0; i < text.size();) codepoints_.push_back(FontFace::NextCodepoint(text, i));

    // Kerning belongs to a pair, so it is added only when a code point follows; next is 0 at the
    // end of the text.
    auto advance = [&](uint32_t cp, uint32_t next) {
        float a = atlas.chars[Font::Slot(cp)].xadvance;
        return next ? a + font_.Kerning(atlas, cp, next) : a;
    };
    // Lines: explicit breaks, and word wrap at the rectangle's width. Each line is a range of
    // code points [begin, end).
    struct Line {
        size_t begin, end;
        float width;
    };
    // A fixed array keeps layout free of allocations; whatever comes after the 64th line is not
    // drawn.
    Line lines[64];
    int lineCount = 0;
    size_t start = 0;
    // The comparison includes the size itself so that text ending in a line break gets a last,
    // empty line, which counts in the block's height.
    while (start <= codepoints_.size() && lineCount < 64) {
        float w = 0, wAtBreak = 0;
        size_t i = start, lastBreak = std::string::npos;
        for (; i < codepoints_.size() && codepoints_[i] != '\n'; ++i) {
            uint32_t next = i + 1 < codepoints_.size() ? codepoints_[i + 1] : 0;
            float a = advance(codepoints_[i], next);
            // Remembers the width before the space, so a wrapped line is measured, and later
            // aligned, without it. With glyphs 10 wide and a rectangle of 35, "ab cd" reaches 30
            // after the space; c would make 40, so the line goes back to "ab" with width 20 and
            // the next starts at c.
            if (codepoints_[i] == ' ') {
                lastBreak = i;
                wAtBreak = w;
            }
            // A space never triggers the wrap itself, and without an earlier space on the line
            // there is nowhere to break, so the word carries on past the edge.
            if (w + a > r.width && lastBreak != std::string::npos && codepoints_[i] != ' ') {
                i = lastBreak;
                w = wAtBreak;
                break;
            }
            w += a;
        }
        lines[lineCount++] = {start, i, w};
        if (i >= codepoints_.size()) break;
        start = i + 1;  // past the break or the space wrapped at
    }

    const float lineHeight = atlas.ascent - atlas.descent + atlas.lineGap;
    // Gaps lie between lines only, so the one after the last line is taken off; otherwise the
    // block would sit too high.
    const float blockHeight = lineHeight * lineCount - atlas.lineGap;
    // The block sits centred in the rectangle; the baseline snaps to a whole pixel.
    float baseline = std::round(r.y + (r.height - blockHeight) * 0.5f + atlas.ascent);
    // The step is rounded as well, so every line's baseline stays on a whole pixel, not just the
    // first.
    for (int l = 0; l < lineCount; ++l, baseline += std::round(lineHeight)) {
        const Line& line = lines[l];
        float x = align == TextAlign::Left    ? r.x
                  : align == TextAlign::Right ? r.x + r.width - line.width
                                              : r.x + (r.width - line.width) * 0.5f;
        x = std::round(x);
        float y = baseline;
        for (size_t i = line.begin; i < line.end; ++i) {
            uint32_t cp = codepoints_[i];
            stbtt_aligned_quad q;
            // Looks up the glyph's quad and moves x on by its advance. The last argument snaps the
            // quad to whole pixels, which keeps small glyphs sharp, while x itself keeps its
            // fraction.
            stbtt_GetPackedQuad(atlas.chars.data(), atlas.width, atlas.height, Font::Slot(cp), &x,
                                &y, &q, 1);
            if (cp != ' ')
                Quad(q.x0, q.y0, q.x1, q.y1, q.s0, q.t0, q.s1, q.t1, c, kGlyph, atlas.texture);
            // Added after the advance and before the next glyph. The last glyph of a line gets
            // none, since its neighbour is on another line.
            if (i + 1 < line.end) x += font_.Kerning(atlas, cp, codepoints_[i + 1]);
        }
    }
}

// Draws the gathered vertices as one call and empties the list. With nothing gathered it returns
// before touching GL, so the first batch change of a frame costs no draw.
void UiRenderer::Flush() {
    if (vertices_.empty()) return;
    if (batchKind_ == Batch::Textured) {
        glUseProgram(texturedProgram_);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, batchTexture_);
    } else {
        glUseProgram(batchKind_ == Batch::Circles ? circleProgram_ : solidProgram_);
    }
    // The frame's vertices follow one another in one buffer, renewed once a frame and grown
    // only when a frame needs more, rather than a fresh allocation for every draw.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const size_t n = vertices_.size();
    // Grows to twice what is needed: with 8000 vertices used, 1000 more and room for 8192, the new
    // size is 18000. The new store is empty, so writing starts at 0 again; draws already issued
    // keep the old store's contents.
    if (bufferUsed_ + n > bufferCapacity_) {
        bufferCapacity_ = std::max<size_t>(2 * (bufferUsed_ + n), 8192);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(bufferCapacity_ * sizeof(Vertex)), nullptr,
                     GL_DYNAMIC_DRAW);
        bufferUsed_ = 0;
    }
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(bufferUsed_ * sizeof(Vertex)),
                    GLsizeiptr(n * sizeof(Vertex)), vertices_.data());
    // The offset goes in as the first vertex, so the attribute pointers need not be set again for
    // each draw.
    draws_->Arrays(GL_TRIANGLES, GLint(bufferUsed_), GLsizei(n));
    bufferUsed_ += n;
    quads_ += int(n / 6);
    vertices_.clear();
}

// The flush has to come first: pending text still refers to atlas textures that EndFrame may
// release.
void UiRenderer::End() {
    Flush();
    font_.EndFrame();  // the frame's glyphs are drawn: unused atlas sizes may go now
    glBindVertexArray(0);
    glDisable(GL_BLEND);
}

// ---------------------------------------------------------------------------------------------
void UiRenderer::DrawCanvases(World& world, Vector2 screen) {
    // Collects the shown canvases by walking the hierarchy depth first with an explicit stack,
    // then draws them in sort order. Roots and children are pushed in reverse so that the first
    // one is popped first, which gives hierarchy order.
    canvases_.clear();
    std::vector<GameObject*>& stack = walk_;  // kept: a steady frame allocates nothing
    stack.assign(world.roots().rbegin(), world.roots().rend());
    while (!stack.empty()) {
        GameObject* go = stack.back();
        stack.pop_back();
        // Skipping here leaves the children unpushed too, so an inactive object hides its whole
        // subtree.
        if (!go->activeInHierarchy()) continue;
        if (auto* c = go->GetComponent<Canvas>(); c && c->shown()) canvases_.push_back(c);
        const auto& kids = go->transform().children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it)
            stack.push_back(&(*it)->gameObject());
    }
    // Stable, so canvases with equal sortOrder keep their hierarchy order and the later one draws
    // on top.
    std::stable_sort(canvases_.begin(), canvases_.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    for (const Canvas* c : canvases_) DrawWidgetTree(c->gameObject(), *c, screen);
}

// Draws an object's own widgets and then recurses into its children, so children cover their
// parents and later siblings cover earlier ones.
void UiRenderer::DrawWidgetTree(GameObject& object, const Canvas& canvas, Vector2 screen) {
    // A canvas nested inside draws in its own turn.
    if (auto* nested = object.GetComponent<Canvas>(); nested && nested != &canvas) return;
    const float scale = canvas.ScaleFor(screen);
    for (const auto& comp : object.components()) {
        if (!comp->enabled()) continue;
        // Qualified because inside this class the plain name Image means the drawing method.
        if (auto* img = dynamic_cast<engine::Image*>(comp.get())) {
            if (img->color.a <= 0) continue;
            Rect r = img->ScreenRect(screen);
            if (img->texture.empty())
                Fill(r, img->color);
            else
                Image(r, img->color, textures_->Get(img->texture));
        } else if (auto* label = dynamic_cast<Label*>(comp.get())) {
            textWarnings_.Check("label", object.name(), label->text);
            Text(label->text, label->ScreenRect(screen), label->fontSize * scale, label->color,
                 label->alignment);
        }
    }
    for (Transform* child : object.transform().children()) {
        GameObject& go = child->gameObject();
        if (go.activeInHierarchy()) DrawWidgetTree(go, canvas, screen);
    }
}

// Measures the text as a single line, with no wrapping and no regard for line breaks. It uses the
// same rounded atlas size as Text and the same codepoints_ scratch list, which each call
// overwrites. Text that Text would refuse for its size or a missing font measures 0.
float UiRenderer::TextWidth(const std::string& text, float pixelHeight) {
    if (!font_.loaded() || text.empty() || pixelHeight < 1) return 0;
    const Font::Atlas& atlas = font_.AtlasFor(int(std::lround(pixelHeight)));
    codepoints_.clear();
    for (size_t i = 0; i < text.size();) codepoints_.push_back(FontFace::NextCodepoint(text, i));
    float width = 0;
    for (size_t i = 0; i < codepoints_.size(); ++i) {
        width += atlas.chars[Font::Slot(codepoints_[i])].xadvance;
        if (i + 1 < codepoints_.size())
            width += font_.Kerning(atlas, codepoints_[i], codepoints_[i + 1]);
    }
    return width;
}

// Measures the visible lines, lets CaptionLayout place them around the buttons, controls, text and
// pictures on screen, then draws a dark band with the text over each. It takes the screen size
// from Begin. Since band.line indexes lines and texts alike, the two must stay in the same order.
void UiRenderer::DrawCaptions(const Captions& captions, World& world) {
    const auto lines = captions.visibleLines();
    if (lines.empty()) return;
    const Vector2 screen{float(width_), float(height_)};
    const float px = CaptionLayout::PixelHeight(screen, captions.textScale);
    std::vector<std::string> texts;
    std::vector<float> widths;
    for (const Captions::Line& line : lines) {
        texts.push_back(Captions::Shown(line));
        widths.push_back(TextWidth(texts.back(), px));
    }
    std::vector<Rect> buttons = CaptionLayout::ShownButtons(world, screen);
    const std::vector<Rect> controls = CaptionLayout::ShownControls(world, screen);
    // Touch controls join the buttons in one list, so the layout treats both alike.
    buttons.insert(buttons.end(), controls.begin(), controls.end());
    const std::vector<Rect> text = CaptionLayout::ShownText(world, screen);
    const std::vector<Rect> pictures = CaptionLayout::ShownPictures(world, screen);
    for (const CaptionLayout::Band& band :
         CaptionLayout::Place(screen, px, widths, buttons, text, pictures)) {
        const Rect& r = band.rect;
        const float pad = CaptionLayout::Padding(band.px);
        const float alpha = lines[band.line].alpha;
        Fill(r, Color{0, 0, 0, 0.65f * alpha});
        // The text's own width at the band's size, a pixel over: the band was sized from a
        // measure at another size (or summed in another order), and a hair short would wrap
        // its last word onto a second row below the band. Only a line held to the widest
        // wraps.
        const float own =
            std::min(TextWidth(texts[band.line], band.px), CaptionLayout::MaxTextWidth(screen));
        // With a band 200 wide, padding 8 and an own width of 184.3, w is 185.3, and the rectangle
        // starts 7.35 into the band, so the text stays centred although it is wider than the
        // padded space.
        const float w = std::max(r.width - 2 * pad, own) + 1;
        Text(texts[band.line], Rect{r.x + (r.width - w) / 2, r.y + pad, w, r.height - 2 * pad},
             band.px, Color{1, 1, 1, alpha}, TextAlign::Center);
    }
}

// Draws the on-screen controls from the layout's centres and radii. Colours pass through faded, so
// the player's opacity setting scales every alpha; lengths written as numbers are multiplied by s.
void UiRenderer::DrawTouchControls(const TouchControls& controls) {
    using Control = TouchControls::Control;
    TouchControls::Layout l = controls.layout();
    // Reference pixels, scaled as the layout is and with the player's control size.
    const float s = TouchControls::ScaleFor(controls.screenSize()) * controls.sizeScale;
    auto faded = [&](Color c) { return Color{c.r, c.g, c.b, c.a * controls.opacity}; };
    const Color rim = faded({0.85f, 0.88f, 0.92f, 0.34f}),
                fill = faded({0.05f, 0.06f, 0.08f, 0.38f});
    const Color pressed = faded({0.95f, 0.8f, 0.5f, 0.55f});

    // The circles first, then the plain shapes, then the text: three draws. Nothing of one
    // kind overlaps another control's.
    // Move stick: a ring and a knob that follows the finger.
    Circle(l.stick.centre, l.stick.radius, fill, 3 * s, rim);
    Vector2 axis = controls.moveAxis();
    // y is negated because the axis points up and the screen's y runs down. The travel stops a
    // knob's radius short of the ring: with a ring of 120 and s = 1 it is 74, so at full push the
    // knob's edge, 74 + 46, just meets the ring.
    Vector2 knob = l.stick.centre + Vector2(axis.x, -axis.y) * (l.stick.radius - 46 * s);
    Circle(knob, 46 * s,
           controls.held(Control::Stick) ? pressed : faded({0.8f, 0.83f, 0.88f, 0.42f}));
    Circle(l.use.centre, l.use.radius, controls.held(Control::Use) ? pressed : fill, 3 * s, rim);
    // Drop, faint while there is nothing to drop.
    const float dropAlpha = controls.dropReady ? 1.0f : 0.4f;
    // Applied on top of faded, so the two factors multiply. The pressed colour skips it and shows
    // at full strength even with nothing to drop.
    auto dropFaded = [&](Color c) { return Color{c.r, c.g, c.b, c.a * dropAlpha}; };
    Circle(l.drop.centre, l.drop.radius, controls.held(Control::Drop) ? pressed : dropFaded(fill),
           3 * s, dropFaded(rim));
    Circle(l.pause.centre, l.pause.radius, fill, 3 * s, rim);

    // Look pad: a faint frame on the right half until the player has dragged the view round.
    // Dragging does not light it: the turning view is the feedback.
    if (const float hint = controls.lookPadHint(); hint > 0) {
        Rect pad = l.lookPad;
        const float inset = 28 * s, t = 2 * s;
        const Color frame = faded({0.8f, 0.83f, 0.88f, 0.07f * hint});
        // The frame is pulled in from the pad's edges, and its four bars lie inside this
        // rectangle. Their alpha follows the hint, so the frame fades as the hint drops to 0.
        Rect inner{pad.x + inset, pad.y + inset, pad.width - 2 * inset, pad.height - 2 * inset};
        Fill({inner.x, inner.y, inner.width, t}, frame);
        Fill({inner.x, inner.y + inner.height - t, inner.width, t}, frame);
        Fill({inner.x, inner.y, t, inner.height}, frame);
        Fill({inner.x + inner.width - t, inner.y, t, inner.height}, frame);
    }
    // Pause: two bars.
    Color bar = faded({0.92f, 0.93f, 0.95f, 0.85f});
    // The bars span -11 to -4 and 4 to 11 around the centre, each 7 wide, which keeps the sign
    // symmetrical with a gap of 8.
    Fill({l.pause.centre.x - 11 * s, l.pause.centre.y - 14 * s, 7 * s, 28 * s}, bar);
    Fill({l.pause.centre.x + 4 * s, l.pause.centre.y - 14 * s, 7 * s, 28 * s}, bar);

    // The text's rectangle is the square around the circle, so Text centres the word on the
    // control both ways.
    auto label = [&](const TouchControls::Circle& c, const char* text, float px, float alpha) {
        Text(text, {c.centre.x - c.radius, c.centre.y - c.radius, 2 * c.radius, 2 * c.radius}, px,
             faded({0.92f, 0.93f, 0.95f, 0.85f * alpha}), TextAlign::Center);
    };
    // Labels come last because they switch to the atlas texture; drawn beside their circles, they
    // would split the circles into several draws.
    label(l.use, "USE", l.useText, 1);
    label(l.drop, "DROP", l.dropText, dropAlpha);
}

}  // namespace engine::gl
