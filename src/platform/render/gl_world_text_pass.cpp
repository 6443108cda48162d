#include "platform/render/gl_world_text_pass.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/render/ambient_volume.h"
#include "platform/render/gl_lit_programs.h"
#include "platform/render/gl_shader_sources.h"
#include "platform/render/gl_ui_renderer.h"
#include "platform/render/render_scene.h"
#include "platform/render/world_text.h"

namespace engine::gl {
namespace {

// The world text's atlas: glyphs this tall in pixels, mipmapped, sharp up to about this size on
// screen (a dialer's word from half a metre at 720p).
constexpr int kWorldTextPixels = 64;

}  // namespace

WorldTextPass::~WorldTextPass() {
    if (program_) glDeleteProgram(program_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vbo_) glDeleteBuffers(1, &vbo_);
}

bool WorldTextPass::Init(std::string& error) {
    program_ = BuildProgram(kTextVertex, kTextFragment, error);
    if (!program_) return false;
    uViewProj_ = glGetUniformLocation(program_, "uViewProj");
    glUseProgram(program_);
    glUniform1i(glGetUniformLocation(program_, "uAtlas"), 1);
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, x));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, u));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(Vertex, r));
    glBindVertexArray(0);
    return true;
}

Vector4 WorldTextPass::Shade(const TextInstance& t, const RenderScene& scene,
                             const AmbientVolume& volume, const LitFrame& frame) {
    // The lit shader's terms without the highlight: the lamps that reach the text, the baked
    // ambient sampled just off the surface, the tone map, the gamma and the fog. The face's
    // normal comes from the plane the letters lie in, whatever the object's depth scale.
    const Vector3 p(t.model[3]);
    Vector3 n = glm::cross(Vector3(t.model[0]), Vector3(t.model[1]));
    n = glm::dot(n, n) > 1e-12f ? glm::normalize(n) : Vector3(0, 0, 1);
    const Color& c = t.text->color;
    auto toLinear = [](float v) { return v * v * (v * 0.3f + 0.7f); };
    const Vector3 albedo{toLinear(c.r), toLinear(c.g), toLinear(c.b)};
    Vector3 light(0);
    const auto& lights = scene.lights();
    for (size_t i = 0; i < lights.size() && i < size_t(kMaxViewLights); ++i) {
        if (!(t.lightMask & (1u << i))) continue;
        const Vector3 toLight = lights[i].position - p;
        const float d = glm::length(toLight);
        const float ndl = d > 0 ? std::max(glm::dot(n, toLight / d), 0.0f) : 1.0f;
        light += LightArriving(lights[i], p) * ndl;
    }
    const Vector4 baked = volume.CellAt(p + n * (volume.empty() ? 0.0f : volume.cellSize * 0.6f));
    const float open = std::clamp(baked.w * 1.25f, 0.0f, 1.0f);
    const float ao = 1 + (open * open - 1) * frame.occlusion;
    const Vector3 ambient =
        frame.ambient * ao + Vector3(baked) * frame.bounce * (1 + (ao - 1) * 0.5f);
    Vector3 colour = albedo * (light + ambient);
    colour = glm::sqrt(Vector3(1) - glm::exp(-colour * frame.exposure));
    colour = frame.brightness(colour);
    const float fogDepth = frame.fogDensity * glm::length(p - frame.cameraPos);
    const float fog = 1 - std::exp(-fogDepth * fogDepth);
    colour = glm::mix(colour, frame.fogColor, fog) * frame.keep;
    return {colour, c.a};
}

int WorldTextPass::Draw(const RenderPass& pass, const Matrix4& viewProj, UiRenderer& ui,
                        const RenderScene& scene, const AmbientVolume& volume,
                        const LitFrame& frame, DrawCounter& draws) {
    if (!ui.hasFont()) return 0;
    const Font::Atlas& atlas = ui.font().AtlasFor(kWorldTextPixels, true);
    vertices_.clear();
    for (const TextInstance& t : pass.texts) {
        warnings_.Check("world text", t.text->gameObject().name(), t.text->text);
        layout_.Lay(ui.font().face(), atlas, *t.text);
        if (layout_.quads().empty()) continue;
        const Vector4 c = Shade(t, scene, volume, frame);
        auto corner = [&](float x, float y, float u, float v) {
            const Vector3 w = Vector3(t.model * Vector4(x, y, 0, 1));
            return Vertex{w.x, w.y, w.z, u, v, c.x, c.y, c.z, c.w};
        };
        for (const GlyphQuad& q : layout_.quads()) {
            // Counter-clockwise seen from the text's +Z, the side it is read from.
            Vertex a = corner(q.x0, q.y0, q.s0, q.t0), b = corner(q.x1, q.y0, q.s1, q.t0),
                   d = corner(q.x1, q.y1, q.s1, q.t1), e = corner(q.x0, q.y1, q.s0, q.t1);
            vertices_.insert(vertices_.end(), {a, b, d, a, d, e});
        }
    }
    if (vertices_.empty()) return 0;
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizeiptr bytes = GLsizeiptr(vertices_.size() * sizeof(Vertex));
    if (vertices_.size() > capacity_) capacity_ = std::max<size_t>(vertices_.size() * 2, 1536);
    // A fresh store every time: on a GPU the held pass's draw may still read the world pass's.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity_ * sizeof(Vertex)), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices_.data());
    glUseProgram(program_);
    glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, &viewProj[0][0]);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, atlas.texture);
    glActiveTexture(GL_TEXTURE0);
    // Tested against the depth, never written: letters lie on a surface and hide nothing. Seen
    // from behind, a text is not drawn at all.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -2);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draws.Arrays(GL_TRIANGLES, 0, GLsizei(vertices_.size()));
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    return int(pass.texts.size());
}

}  // namespace engine::gl
