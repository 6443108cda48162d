// gl_shadow_pass.h — the shadow maps of the frame's shadowed lamps: one depth texture holding a
// tile per lamp, each drawn from the lamp with the meshes that cast within its reach, and
// sampled by the lit pass through a comparing sampler (its 2 x 2 filter softens the edge).
#pragma once

#include <array>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/gl_common.h"
#include "platform/render/render_scene.h"

namespace engine::gl {

class MeshBuffers;
class ModelBuffers;

class ShadowPass {
public:
    ShadowPass() = default;
    ShadowPass(const ShadowPass&) = delete;
    ShadowPass& operator=(const ShadowPass&) = delete;
    ~ShadowPass();

    // Draws the maps of `scene.shadowPasses()` at `mapSize` pixels a side, their instances from
    // `firstInstance` on in the frame's instance buffer, through the depth-only `program`.
    // Leaves the window's or the scene target's framebuffer unbound: the caller binds its own.
    void Draw(const RenderScene& scene, uint32_t firstInstance, int mapSize, GLuint program,
              GLint viewProjUniform, const MeshBuffers& meshes, ModelBuffers& models,
              DrawCounter& draws);

    GLuint texture() const { return texture_; }
    int count() const { return count_; }
    // Map k's light view-projection, and where its tile lies in the texture: uv = ndc.xy *
    // tile.xy + tile.zw.
    const Matrix4& matrix(int k) const { return matrices_[size_t(k)]; }
    const Vector4& tile(int k) const { return tiles_[size_t(k)]; }

private:
    bool Allocate(int width, int height);
    // The depth program for skinned figures, built on first need; 0 if it does not build.
    GLuint SkinnedProgram();

    GLuint fbo_ = 0, texture_ = 0;
    GLuint skinned_ = 0;
    GLint skinnedViewProj_ = -1, skinnedJoints_ = -1;
    bool skinnedFailed_ = false;
    int width_ = 0, height_ = 0, count_ = 0;
    std::array<Matrix4, kMaxViewLights> matrices_{};
    std::array<Vector4, kMaxViewLights> tiles_{};
};

}  // namespace engine::gl
