// gl_mesh_buffers.h — the unit meshes' vertex arrays and the frame's instance stream: every
// instance of the frame (world, outlines, held item) in one buffer, which each batch points its
// instance attributes into.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/render/gl_common.h"
#include "platform/render/mesh_renderer.h"

namespace engine {
class RenderScene;
}

namespace engine::gl {

// Per-instance data, the layout the vertex shaders read at locations 3..9.
struct GpuInstance {
    float model[16];
    float color[4];
    float emission[4];  // rgb glow, a roughness
    // Mesh pass: xy texture repeats per metre, z a model's metalness; outline pass: x the width.
    float extra[4];
};
static_assert(sizeof(GpuInstance) == 28 * sizeof(float));

class MeshBuffers {
public:
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };

    MeshBuffers() = default;
    MeshBuffers(const MeshBuffers&) = delete;
    MeshBuffers& operator=(const MeshBuffers&) = delete;
    ~MeshBuffers();

    // Builds the unit meshes and the instance buffer.
    void Init();
    const Mesh& Get(MeshShape shape) const { return meshes_[static_cast<size_t>(shape)]; }
    // The frame's instances: the world pass's meshes, then its outlines, then the held pass's
    // meshes and outlines, then each shadow map's casters.
    void Upload(const RenderScene& scene);
    // Points `mesh`'s instance attributes at the instances from `first` on.
    void Bind(const Mesh& mesh, uint32_t first) const;

private:
    void Build(MeshShape shape);

    std::array<Mesh, kMeshShapeCount> meshes_;
    GLuint instanceBuffer_ = 0;
    GLsizeiptr instanceCapacity_ = 0;
    std::vector<GpuInstance> gpu_;
};

}  // namespace engine::gl
