// gl_outline_pass.h — the outline round what the player can use: the outlined meshes mark the
// stencil where they cover the screen, then their back faces, grown on screen along the
// outline directions, draw outside that mark twice: a wide additive glow and the edge itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/gl_common.h"

namespace engine {
struct RenderPass;
class Model;
}  // namespace engine

namespace engine::gl {

class MeshBuffers;
class ModelBuffers;

class OutlinePass {
public:
    OutlinePass() = default;
    OutlinePass(const OutlinePass&) = delete;
    OutlinePass& operator=(const OutlinePass&) = delete;
    ~OutlinePass();

    bool Init(std::string& error);
    // The cutscene fade's share of the colour kept, for the frame.
    void SetKeep(float keep);
    // The pass's outlines, whose instances start at `first` in the frame's instance buffer, on
    // a view of `width` x `height` pixels.
    void Draw(const RenderPass& pass, uint32_t first, const Matrix4& viewProj, int width,
              int height, const MeshBuffers& meshes, ModelBuffers& models,
              const std::vector<const Model*>& frameModels, DrawCounter& draws);

private:
    GLuint program_ = 0;
    GLint uViewProj_ = -1, uViewport_ = -1, uWidthScale_ = -1, uAlpha_ = -1, uKeep_ = -1;
};

}  // namespace engine::gl
