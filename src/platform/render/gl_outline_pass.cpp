/*
 * Draws outlines with one shader program and the stencil buffer. Init builds the program and has
 * to succeed before SetKeep or Draw, which use its uniform locations. Draw submits the same
 * instances three times: at zero width to write the mark, then twice widened, wherever the mark is
 * absent. It relies on the caller for a target whose stencil holds no 1 yet, and for instances
 * already uploaded from `first` on.
 */
#include "platform/render/gl_outline_pass.h"

#include "platform/render/gl_mesh_buffers.h"
#include "platform/render/gl_model_buffers.h"
#include "platform/render/gl_shader_sources.h"
#include "platform/render/render_scene.h"

namespace engine::gl {

OutlinePass::~OutlinePass() {
    if (program_) glDeleteProgram(program_);
}

bool OutlinePass::Init(std::string& error) {
    program_ = BuildProgram(kOutlineVertex, kOutlineFragment, error);
    if (!program_) return false;
    uViewProj_ = glGetUniformLocation(program_, "uViewProj");
    uViewport_ = glGetUniformLocation(program_, "uViewport");
    uWidthScale_ = glGetUniformLocation(program_, "uWidthScale");
    uAlpha_ = glGetUniformLocation(program_, "uAlpha");
    uKeep_ = glGetUniformLocation(program_, "uKeep");
    return true;
}

// The value is stored in the program object, so one call serves the Draws that follow until it is
// set again.
void OutlinePass::SetKeep(float keep) {
    glUseProgram(program_);
    glUniform1f(uKeep_, keep);
}

void OutlinePass::Draw(const RenderPass& pass, uint32_t first, const Matrix4& viewProj, int width,
                       int height, const MeshBuffers& meshes, ModelBuffers& models,
                       const std::vector<const Model*>& frameModels, DrawCounter& draws) {
    // 1: the outlined meshes mark the stencil where they cover the screen.
    // 2: the shells, grown on screen, draw only outside that mark: an edge and a soft glow.
    glUseProgram(program_);
    glUniformMatrix4fv(uViewProj_, 1, GL_FALSE, &viewProj[0][0]);
    glUniform2f(uViewport_, float(width), float(height));
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    // With culling off, a flat mesh seen from behind marks its area too.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // Without the depth test the mark covers the whole silhouette, including parts behind a wall.
    // The shells are depth tested later, so hidden parts gain no edge.
    glDisable(GL_DEPTH_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glUniform1f(uWidthScale_, 0);
    glUniform1f(uAlpha_, 1);
    // Outline `i` reads instance `first + i`: with `first` at 40, the third outline reads instance
    // 42. Skipping a missing part therefore doesn't shift the ones after it. Model parts have
    // 32-bit indices, the built-in shapes 16-bit ones.
    auto drawAll = [&] {
        for (size_t i = 0; i < pass.outlines.size(); ++i) {
            const OutlineInstance& o = pass.outlines[i];
            if (o.modelIndex >= 0) {
                const ModelBuffers::Part* part =
                    models.Get(*frameModels[size_t(o.modelIndex)], o.part);
                if (!part) continue;
                meshes.Bind(part->mesh, first + uint32_t(i));
                draws.Elements(GL_TRIANGLES, part->mesh.indexCount, GL_UNSIGNED_INT, 1);
                continue;
            }
            const MeshBuffers::Mesh& mesh = meshes.Get(o.mesh);
            meshes.Bind(mesh, first + uint32_t(i));
            draws.Elements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, 1);
        }
    };
    drawAll();

    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);  // the grown back faces cover the silhouette once
    // All the outlined meshes share the mark 1, so where two overlap on screen no edge is drawn
    // between them.
    glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);  // glow adds light
    // Widths are scaled from a view 720 pixels high, so the outline keeps its share of the
    // picture: at 1080, `px` is 1.5, the glow's scale 3.6 and the edge's 1.5.
    const float px = float(height) / 720.0f;
    glUniform1f(uWidthScale_, px * 2.4f);
    glUniform1f(uAlpha_, 0.22f);
    drawAll();
    // The edge comes second with ordinary blending, so it covers the glow beneath instead of being
    // brightened by it.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUniform1f(uWidthScale_, px);
    glUniform1f(uAlpha_, 0.95f);
    drawAll();

    glDisable(GL_BLEND);
    glCullFace(GL_BACK);
    // Depth clears obey this mask, so it has to be on again before the held item's clear.
    glDepthMask(GL_TRUE);
    glDisable(GL_STENCIL_TEST);
}

}  // namespace engine::gl
