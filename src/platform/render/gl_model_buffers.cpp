/*
 * Uploads a model's primitives and material textures on first request and serves them from memory
 * afterwards. Get makes one part per primitive, each with a vertex array, buffers and three
 * textures that Texture creates or shares. Both caches go by address, so a model or image must
 * stay alive and in place while its entry is in use, and later edits to it are not picked up. The
 * destructor frees buffers through the parts but textures through a separate list, because several
 * parts may name the same texture.
 */
#include "platform/render/gl_model_buffers.h"

#include <vector>

#include "platform/render/model.h"

namespace engine::gl {

ModelBuffers::~ModelBuffers() {
    for (auto& [model, parts] : models_)
        for (Part& p : parts) {
            glDeleteVertexArrays(1, &p.mesh.vao);
            glDeleteBuffers(1, &p.mesh.vbo);
            glDeleteBuffers(1, &p.mesh.ibo);
            if (p.skin) glDeleteBuffers(1, &p.skin);
        }
    if (!ownedTextures_.empty())
        glDeleteTextures(GLsizei(ownedTextures_.size()), ownedTextures_.data());
}

// One image used both as colour and as plain data becomes two textures, since the sRGB flag is
// part of the key.
GLuint ModelBuffers::Texture(const ImageFile* image, bool srgb, const uint8_t (&flat)[4]) {
    // The flat texels are keyed by their first byte's address: one texture per kind.
    const void* key = image ? static_cast<const void*>(image) : static_cast<const void*>(flat);
    auto it = textures_.find({key, srgb});
    if (it != textures_.end()) return it->second;
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    const GLint format = srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8;
    // This comes after the key is taken, so an image without pixels keeps its own entry holding
    // the flat texel, and later requests find it there.
    if (image && image->rgba().empty()) image = nullptr;  // pixels that did not decode
    if (image) {
        glTexImage2D(GL_TEXTURE_2D, 0, format, image->width(), image->height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, image->rgba().data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, format, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, flat);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    ownedTextures_.push_back(t);
    return textures_[{key, srgb}] = t;
}

// The first request uploads every primitive of the model, whichever part is asked for, and changes
// the bound vertex array, array buffer and 2D texture. It should therefore come before the caller
// sets up those bindings for a draw.
const ModelBuffers::Part* ModelBuffers::Get(const Model& model, int part) {
    auto it = models_.find(&model);
    if (it == models_.end()) {
        // Static, because their addresses serve as texture keys and must be the same for every
        // model. White and full roughness hold equal bytes yet remain two textures. The flat
        // normal, read as 2c - 1, is about (0.004, 0.004, 1), nearly straight out of the surface.
        static const uint8_t kWhite[4] = {255, 255, 255, 255};
        static const uint8_t kFlatNormal[4] = {128, 128, 255, 255};
        static const uint8_t kFullRough[4] = {255, 255, 255, 255};
        std::vector<Part> parts;
        // Every primitive adds a part, even one without indices, so part numbers equal primitive
        // numbers.
        for (const ModelPrimitive& prim : model.primitives) {
            Part p;
            MeshBuffers::Mesh& m = p.mesh;
            glGenVertexArrays(1, &m.vao);
            glGenBuffers(1, &m.vbo);
            glGenBuffers(1, &m.ibo);
            glBindVertexArray(m.vao);
            glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(prim.vertices.size() * sizeof(ModelVertex)),
                         prim.vertices.data(), GL_STATIC_DRAW);
            const GLsizei stride = sizeof(ModelVertex);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                                  (void*)offsetof(ModelVertex, position));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                                  (void*)offsetof(ModelVertex, normal));
            // Modelled surfaces are smooth where they curve: the normal grows the outline.
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride,
                                  (void*)offsetof(ModelVertex, normal));
            glEnableVertexAttribArray(10);
            glVertexAttribPointer(10, 2, GL_FLOAT, GL_FALSE, stride,
                                  (void*)offsetof(ModelVertex, uv));
            glEnableVertexAttribArray(11);
            glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride,
                                  (void*)offsetof(ModelVertex, tangent));
            // Both lists must match the vertex count, or the loop below would read past the
            // shorter one; otherwise the primitive gets no skin buffer and attributes 12 and 13
            // stay off.
            if (!prim.joints.empty() && prim.joints.size() == prim.vertices.size() &&
                prim.weights.size() == prim.vertices.size()) {
                // Joints as floats: exact for any index a skeleton may have, and read the same
                // way by every GLES3 and WebGL2 driver.
                std::vector<float> skin(prim.vertices.size() * 8);
                // Each vertex takes eight floats, four joints and then four weights: vertex 2 has
                // its joints at 16 to 19 and its weights at 20 to 23.
                for (size_t i = 0; i < prim.vertices.size(); ++i)
                    for (int c = 0; c < 4; ++c) {
                        skin[i * 8 + size_t(c)] = float(prim.joints[i][size_t(c)]);
                        skin[i * 8 + 4 + size_t(c)] = prim.weights[i][c];
                    }
                glGenBuffers(1, &p.skin);
                // Rebinding the array buffer does not disturb the attributes set above, which
                // already captured the vertex buffer.
                glBindBuffer(GL_ARRAY_BUFFER, p.skin);
                glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(skin.size() * sizeof(float)), skin.data(),
                             GL_STATIC_DRAW);
                glEnableVertexAttribArray(12);
                glVertexAttribPointer(12, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float), nullptr);
                glEnableVertexAttribArray(13);
                glVertexAttribPointer(13, 4, GL_FLOAT, GL_FALSE, 8 * sizeof(float),
                                      (void*)(4 * sizeof(float)));
            }
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
            // Indices are 32-bit here but 16-bit in the unit meshes, so a draw must pass the type
            // that fits its mesh.
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         GLsizeiptr(prim.indices.size() * sizeof(uint32_t)), prim.indices.data(),
                         GL_STATIC_DRAW);
            // Same locations and divisor as the unit meshes, so MeshBuffers::Bind can point a
            // part's mesh at the instance stream; until then these attributes have no data.
            for (GLuint a = 3; a <= 9; ++a) {
                glEnableVertexAttribArray(a);
                glVertexAttribDivisor(a, 1);
            }
            glBindVertexArray(0);
            m.indexCount = GLsizei(prim.indices.size());
            const ModelMaterial& mat = model.MaterialOf(prim);
            // Only base colour is sRGB. Normals and metal-roughness are numbers, which the sRGB
            // conversion on sampling would distort.
            p.albedo = Texture(mat.baseColorTexture.get(), true, kWhite);
            p.normal = Texture(mat.normalTexture.get(), false, kFlatNormal);
            p.metalRough = Texture(mat.metallicRoughnessTexture.get(), false, kFullRough);
            parts.push_back(p);
        }
        it = models_.emplace(&model, std::move(parts)).first;
    }
    // The sign is tested first, since a negative number cast to size_t becomes huge. A model
    // without primitives keeps an empty list, so every request for it returns nullptr without
    // another upload.
    if (part < 0 || size_t(part) >= it->second.size()) return nullptr;
    return &it->second[size_t(part)];
}

}  // namespace engine::gl
