// gl_world_text_pass.h — every WorldText of a pass in one buffer and one draw: laid out on the
// CPU from the UI font's 64-pixel atlas, each text's colour shaded on the CPU as the lit pass
// would shade a matt surface at its place (a text is a few centimetres across, and its pixels
// then cost one fetch).
#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/gl_common.h"
#include "platform/render/text_layout.h"
#include "platform/render/text_warnings.h"

namespace engine {
struct AmbientVolume;
class RenderScene;
struct RenderPass;
struct TextInstance;
}  // namespace engine

namespace engine::gl {

class UiRenderer;
struct LitFrame;

class WorldTextPass {
public:
    WorldTextPass() = default;
    WorldTextPass(const WorldTextPass&) = delete;
    WorldTextPass& operator=(const WorldTextPass&) = delete;
    ~WorldTextPass();

    bool Init(std::string& error);
    // Draws the pass's texts; the number drawn (0 when none had glyphs or there is no font).
    int Draw(const RenderPass& pass, const Matrix4& viewProj, UiRenderer& ui,
             const RenderScene& scene, const AmbientVolume& volume, const LitFrame& frame,
             DrawCounter& draws);

private:
    struct Vertex {
        float x, y, z, u, v;
        float r, g, b, a;
    };
    // A text's colour as the lit pass would shade a matt surface facing its way at its place.
    static Vector4 Shade(const TextInstance& text, const RenderScene& scene,
                         const AmbientVolume& volume, const LitFrame& frame);

    GLuint program_ = 0, vao_ = 0, vbo_ = 0;
    GLint uViewProj_ = -1;
    size_t capacity_ = 0;  // vertices in vbo_
    std::vector<Vertex> vertices_;
    TextLayout layout_;
    TextWarnings warnings_;
};

}  // namespace engine::gl
