// gl_model_buffers.h — models on the GPU: each primitive's vertex array (position, normal, the
// normal again as the outline direction, UV, tangent; a figure's joints and weights beside them)
// and index buffer, and each image as a
// mipmapped texture, sRGB where it holds colour. Uploaded the first time a model is drawn and
// kept for the renderer's life, as models are kept for the process's.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "platform/render/gl_common.h"
#include "platform/render/gl_mesh_buffers.h"

namespace engine {
class Model;
class ImageFile;
}  // namespace engine

namespace engine::gl {

class ModelBuffers {
public:
    struct Part {
        MeshBuffers::Mesh mesh;  // 32-bit indices
        GLuint albedo = 0, normal = 0, metalRough = 0;
        GLuint skin = 0;  // joints and weights (locations 12, 13), for a skinned primitive
    };

    ModelBuffers() = default;
    ModelBuffers(const ModelBuffers&) = delete;
    ModelBuffers& operator=(const ModelBuffers&) = delete;
    ~ModelBuffers();

    // Primitive `part` of `model`, uploaded on first use; null past its last primitive.
    const Part* Get(const Model& model, int part);

private:
    // `image` as a texture (sRGB for colour); a texture of one flat texel when null.
    GLuint Texture(const ImageFile* image, bool srgb, const uint8_t (&flat)[4]);

    std::map<const Model*, std::vector<Part>> models_;
    std::map<std::pair<const void*, bool>, GLuint> textures_;
    std::vector<GLuint> ownedTextures_;
};

}  // namespace engine::gl
