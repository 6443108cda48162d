/*
 * Keeps one static vertex and index buffer per unit shape and streams the frame's instances
 * through a single shared buffer. Init runs once with a context current; then each frame Upload
 * flattens the scene's passes into one array and sends it, and Bind aims a mesh's instance
 * attributes at a batch's stretch of it before the draw. The order in which Upload appends is a
 * contract with whoever computes a batch's first instance.
 */
#include "platform/render/gl_mesh_buffers.h"

#include <algorithm>
#include <cstring>

#include "platform/render/primitive_mesh.h"
#include "platform/render/render_scene.h"

namespace engine::gl {
namespace {

void FillInstance(GpuInstance& g, const Matrix4& model, const Color& c, Vector3 e, float rough,
                  Vector2 extra, float metallic = 0) {
    std::memcpy(g.model, &model[0][0], sizeof g.model);
    g.color[0] = c.r, g.color[1] = c.g, g.color[2] = c.b, g.color[3] = c.a;
    g.emission[0] = e.x, g.emission[1] = e.y, g.emission[2] = e.z, g.emission[3] = rough;
    g.extra[0] = extra.x, g.extra[1] = extra.y;
    g.extra[2] = metallic;
    g.extra[3] = 0;
}

}  // namespace

MeshBuffers::~MeshBuffers() {
    for (Mesh& m : meshes_) {
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ibo) glDeleteBuffers(1, &m.ibo);
    }
    if (instanceBuffer_) glDeleteBuffers(1, &instanceBuffer_);
}

void MeshBuffers::Init() {
    glGenBuffers(1, &instanceBuffer_);
    for (int s = 0; s < kMeshShapeCount; ++s) Build(static_cast<MeshShape>(s));
}

void MeshBuffers::Build(MeshShape shape) {
    PrimitiveMesh data = BuildPrimitiveMesh(shape);
    Mesh& m = meshes_[static_cast<size_t>(shape)];
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(MeshVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(MeshVertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride,
                          (void*)offsetof(MeshVertex, outlineDirection));
    // The vertex array records the index buffer binding, so this must happen while the array is
    // bound, and the array must be released before another index buffer is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    // The instance attributes are switched on here, advancing once per instance, but get their
    // buffer and offsets only in Bind, which must therefore precede a draw.
    for (GLuint a = 3; a <= 9; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    m.indexCount = GLsizei(data.indices.size());
}

void MeshBuffers::Upload(const RenderScene& scene) {
    gpu_.clear();
    auto add = [&](const RenderPass& pass) {
        for (const RenderInstance& i : pass.instances) {
            gpu_.emplace_back();
            FillInstance(gpu_.back(), i.model, i.color, i.emission, i.roughness, i.textureScale,
                         i.metallic);
        }
        for (const OutlineInstance& o : pass.outlines) {
            gpu_.emplace_back();
            FillInstance(gpu_.back(), o.model, o.color, {0, 0, 0}, 1, {o.width, 0});
        }
    };
    // With 3 world meshes and 2 world outlines, the held pass's first mesh is instance 5.
    // Reordering these calls would shift every later batch.
    add(scene.world());
    add(scene.held());
    for (const RenderPass& casters : scene.shadowPasses()) add(casters);
    GLsizeiptr bytes = GLsizeiptr(gpu_.size() * sizeof(GpuInstance));
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    if (bytes > instanceCapacity_) {
        // Growing to twice the need, and to no less than 128 instances, keeps reallocations rare:
        // 10 instances need 1120 bytes, but the first allocation is 14336. The capacity never
        // shrinks.
        instanceCapacity_ = std::max<GLsizeiptr>(bytes, 64 * sizeof(GpuInstance)) * 2;
        glBufferData(GL_ARRAY_BUFFER, instanceCapacity_, nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, gpu_.data());
}

void MeshBuffers::Bind(const Mesh& mesh, uint32_t first) const {
    glBindVertexArray(mesh.vao);
    // glVertexAttribPointer captures the buffer bound at the time of the call, so this binding
    // must come before the pointers.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const GLsizei stride = sizeof(GpuInstance);
    // GL ES 3.0 draws have no base instance, so the start goes into the offsets: instance 5 begins
    // at 5 * 112 = 560 bytes, and its colour at 624. The pointers stay in the mesh's vertex array
    // until the next Bind moves them.
    const size_t base = size_t(first) * sizeof(GpuInstance);
    // A matrix attribute takes four locations, 3 to 6, one column of 16 bytes each.
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride,
                              (void*)(base + offsetof(GpuInstance, model) + c * 16));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                          (void*)(base + offsetof(GpuInstance, color)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                          (void*)(base + offsetof(GpuInstance, emission)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                          (void*)(base + offsetof(GpuInstance, extra)));
}

}  // namespace engine::gl
