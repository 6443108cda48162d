/*
 * Renders depth as seen from the frame's shadowed lamps into one texture split into square tiles.
 * Draw sizes the texture through Allocate, then for each lamp picks a tile, stores its matrix and
 * tile transform, and draws that pass's batches. The lit pass then reads texture(), matrix(k) and
 * tile(k) for k below count(). Instances are not uploaded here: they must already lie in the
 * frame's instance buffer, pass after pass from firstInstance. Skinned batches switch to a second
 * program and back.
 */
#include "platform/render/gl_shadow_pass.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/animation/skeleton.h"
#include "platform/core/log.h"
#include "platform/render/gl_mesh_buffers.h"
#include "platform/render/gl_model_buffers.h"
#include "platform/render/gl_shader_sources.h"
#include "platform/render/model.h"

namespace engine::gl {

ShadowPass::~ShadowPass() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (texture_) glDeleteTextures(1, &texture_);
    if (skinned_) glDeleteProgram(skinned_);
}

// Remembers either outcome: after a failed build skinnedFailed_ makes later calls return 0 at
// once, so the shader is not compiled again and the error not logged again for each batch.
GLuint ShadowPass::SkinnedProgram() {
    if (skinned_ || skinnedFailed_) return skinned_;
    // The lit pass's skinned vertex stage: the figure's shadow takes the pose it is drawn in.
    const std::string vertex = SkinnedModelVertex();
    std::string error;
    skinned_ = BuildProgram(vertex.c_str(), kDepthFragment, error);
    if (!skinned_) {
        skinnedFailed_ = true;
        Log::Error("skinned shadow shader: " + error);
        return 0;
    }
    skinnedViewProj_ = glGetUniformLocation(skinned_, "uViewProj");
    skinnedJoints_ = glGetUniformLocation(skinned_, "uJoints");
    return skinned_;
}

// Leaves fbo_ bound even when nothing is rebuilt, because Draw renders into it next. The texture
// is replaced only when the size changes: at 1024 pixels a tile, going from two lamps to three
// takes it from 2048 x 1024 to 2048 x 2048.
bool ShadowPass::Allocate(int width, int height) {
    if (!fbo_) glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    if (width != width_ || height != height_) {
        if (texture_) glDeleteTextures(1, &texture_);
        texture_ = NewTargetTexture(GL_DEPTH_COMPONENT24, width, height);
        // Compared as it is sampled; linear filtering gives the 2 x 2 percentage-closer edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindTexture(GL_TEXTURE_2D, 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
        // With no colour attachment, the draw and read buffers are set to none. The framebuffer
        // object keeps this setting.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        width_ = width;
        height_ = height;
    }
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void ShadowPass::Draw(const RenderScene& scene, uint32_t firstInstance, int mapSize, GLuint program,
                      GLint viewProjUniform, const MeshBuffers& meshes, ModelBuffers& models,
                      DrawCounter& draws) {
    const auto& passes = scene.shadowPasses();
    // matrices_ and tiles_ have kMaxViewLights entries, so passes beyond that get no map.
    count_ = int(std::min(passes.size(), size_t(kMaxViewLights)));
    if (count_ == 0 || mapSize <= 0) {
        count_ = 0;
        return;
    }
    // Tiles two across: one lamp's map is a square, four make a square of four.
    const int columns = count_ == 1 ? 1 : 2;
    // Rounds up: three lamps give (3 + 2 - 1) / 2 = 2 rows, with the fourth tile left empty.
    const int rows = (count_ + columns - 1) / columns;
    if (!Allocate(columns * mapSize, rows * mapSize)) {
        count_ = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glViewport(0, 0, width_, height_);
    // Clears all tiles at once, so it has to come before the scissor test, which would confine it
    // to one tile.
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // Pushed back by the surface's slope, so a lit surface does not shadow itself.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    glDisable(GL_CULL_FACE);
    glUseProgram(program);
    const auto& lights = scene.lights();
    uint32_t first = firstInstance;
    for (int k = 0; k < count_; ++k) {
        const int x = (k % columns) * mapSize, y = (k / columns) * mapSize;
        glViewport(x, y, mapSize, mapSize);
        glScissor(x, y, mapSize, mapSize);
        const RenderLight& light = lights[size_t(scene.shadowLights()[size_t(k)])];
        matrices_[size_t(k)] = RenderScene::ShadowViewProjection(light);
        // From the light's [-1, 1] to the tile's share of the texture, texel centres kept.
        const float sx = float(mapSize) / float(width_), sy = float(mapSize) / float(height_);
        // For k = 1 of two lamps at 1024, sx is 0.5 and sy is 1, so the tile is (0.25, 0.5, 0.75,
        // 0.5): ndc x from -1 to 1 lands on u from 0.5 to 1, the right half.
        tiles_[size_t(k)] = Vector4(0.5f * sx, 0.5f * sy, (float(x) / float(width_)) + 0.5f * sx,
                                    (float(y) / float(height_)) + 0.5f * sy);
        glUniformMatrix4fv(viewProjUniform, 1, GL_FALSE, &matrices_[size_t(k)][0][0]);
        const RenderPass& pass = passes[size_t(k)];
        for (const RenderBatch& b : pass.batches) {
            if (b.model >= 0) {
                const ModelBuffers::Part* part =
                    models.Get(*scene.models()[size_t(b.model)], b.part);
                if (!part) continue;
                const GLuint figure = b.joints ? SkinnedProgram() : 0;
                // Without the skinned program the figure casts no shadow, rather than one in the
                // wrong pose.
                if (b.joints && !figure) continue;
                if (figure) {
                    glUseProgram(figure);
                    glUniformMatrix4fv(skinnedViewProj_, 1, GL_FALSE, &matrices_[size_t(k)][0][0]);
                    glUniformMatrix4fv(
                        skinnedJoints_,
                        GLsizei(std::min<size_t>(b.jointCount, Skeleton::kMaxJoints)), GL_FALSE,
                        &b.joints[0][0][0]);
                }
                meshes.Bind(part->mesh, first + b.first);
                // Model parts carry 32-bit indices, the meshes in the other branch 16-bit ones;
                // the type must match the bound index buffer.
                draws.Elements(GL_TRIANGLES, part->mesh.indexCount, GL_UNSIGNED_INT,
                               GLsizei(b.count));
                if (figure) glUseProgram(program);
            } else {
                const MeshBuffers::Mesh& mesh = meshes.Get(b.mesh);
                meshes.Bind(mesh, first + b.first);
                draws.Elements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, GLsizei(b.count));
            }
        }
        // Steps over the whole pass, including batches skipped above, so the next lamp's instances
        // still line up.
        first += uint32_t(pass.instances.size());
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace engine::gl
