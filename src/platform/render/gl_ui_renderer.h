// gl_ui_renderer.h — the 2D layer of the GL backend: canvases (by sort order) with their images
// and labels, the on-screen touch controls and the cutscene fade. Quads go into one vertex
// buffer and are drawn in as few calls as the textures allow. Labels use DejaVu Sans baked by
// stb_truetype into one atlas per pixel size, so text stays crisp at every canvas scale.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/font_face.h"
#include "platform/render/gl_common.h"
#include "platform/render/glyph_atlas_cache.h"
#include "platform/render/text_warnings.h"
#include "platform/ui/label.h"
#include "platform/ui/widget.h"

namespace engine {
class World;
class TouchControls;
class Captions;
}  // namespace engine

namespace engine::gl {

// The font's atlases as textures, each uploaded the first time a pixel size is drawn and let go
// when unused sizes pass the cache's budget.
class Font {
public:
    Font();
    bool Load(const std::string& path, std::string& error) { return face_.Load(path, error); }
    bool loaded() const { return face_.loaded(); }

    using Atlas = GlyphAtlasCache::Entry;
    // `mipmapped` for text in the world, seen from any distance; the UI's stays exact. Valid
    // until the next EndFrame().
    const Atlas& AtlasFor(int pixelHeight, bool mipmapped = false);
    // Lets go of the atlases over the budget that this frame has not used.
    void EndFrame() { atlases_.Trim(); }
    static int Slot(uint32_t codepoint) { return FontFace::Slot(codepoint); }
    float Kerning(const GlyphAtlas& atlas, uint32_t a, uint32_t b) const {
        return face_.Kerning(atlas, a, b);
    }
    const FontFace& face() const { return face_; }
    ~Font();

private:
    FontFace face_;
    GlyphAtlasCache atlases_;
};

class UiRenderer {
public:
    bool Init(TextureCache& textures, const std::string& fontPath, std::string& error);
    ~UiRenderer();

    void Begin(int width, int height, DrawCounter& draws);
    void Fill(const Rect& r, Color c);
    void Image(const Rect& r, Color c, GLuint texture);
    // A disc of `fill` with a rim `rimWidth` pixels wide of `rim` along its edge (none for 0).
    void Circle(Vector2 centre, float radius, Color fill, float rimWidth = 0, Color rim = {});
    void Text(const std::string& utf8, const Rect& r, float pixelHeight, Color c, TextAlign align);
    void Flush();  // draws what is queued
    void End();

    void DrawCanvases(World& world, Vector2 screen);
    void DrawTouchControls(const TouchControls& controls);
    // The caption lines at the bottom centre, over everything (cutscenes too), each on a dark
    // band as wide as its text, kept off the buttons that show (see CaptionLayout).
    void DrawCaptions(const Captions& captions, World& world);
    // The width of one line of `utf8` at `pixelHeight`, kerned.
    float TextWidth(const std::string& utf8, float pixelHeight);

    bool hasFont() const { return font_.loaded(); }
    int quads() const { return quads_; }  // drawn since Begin: panels, images, glyphs, circles
    Font& font() { return font_; }

private:
    struct Vertex {
        float x, y, u, v;  // circles: u, v the offset from the centre in pixels
        float r, g, b, a;
        float mode;  // textured vertices: 0 image, 1 glyph; circles: the radius in pixels
        float rimR = 0, rimG = 0, rimB = 0, rimA = 0, rimWidth = 0;  // circles only
    };
    // What a draw is made of: plain colour, a texture, or circles.
    enum class Batch { Solid, Textured, Circles };
    // Starts a new draw when the batch's kind or texture changes.
    void Use(Batch kind, GLuint texture = 0);
    void Quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
              Color c, float mode, GLuint texture);
    void DrawWidgetTree(GameObject& object, const class Canvas& canvas, Vector2 screen);

    TextureCache* textures_ = nullptr;
    Font font_;
    TextWarnings textWarnings_;
    GLuint solidProgram_ = 0, texturedProgram_ = 0, circleProgram_ = 0, vao_ = 0, vbo_ = 0;
    GLint uSolidScreen_ = -1, uTexturedScreen_ = -1, uCircleScreen_ = -1, uTexture_ = -1;
    std::vector<Vertex> vertices_;
    size_t bufferUsed_ = 0, bufferCapacity_ = 0;  // in vertices, of vbo_
    Batch batchKind_ = Batch::Solid;
    GLuint batchTexture_ = 0;
    DrawCounter* draws_ = nullptr;
    int width_ = 0, height_ = 0;
    int quads_ = 0;
    std::vector<const class Canvas*> canvases_;
    std::vector<uint32_t> codepoints_;
    std::vector<GameObject*> walk_;
};

}  // namespace engine::gl
