// gl_common.h — shared by the GL backend files only (never by gameplay code): the GL ES 3.0
// header, shader building, the texture cache and the draw-call counter.
#pragma once

#include <GLES3/gl3.h>

#include <cstddef>
#include <string>
#include <unordered_map>

namespace engine::gl {

// Compiles and links a GLSL ES 3.00 program; 0 with the compiler's log in `error`.
GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

// Whether the current context lists the extension `name`.
bool HasExtension(const char* name);

// EXT_texture_format_BGRA8888's format: bytes in the order B, G, R, A.
constexpr GLenum kBgraFormat = 0x80E1;  // GL_BGRA_EXT

// A new texture of one level to draw into and sample back (the view, its effects, a shadow
// map), filtered linearly and clamped to its edges; left bound to GL_TEXTURE_2D of the active
// unit. kBgraFormat has no sized format that glTexStorage2D takes in GL ES 3.0, so it is
// allocated as a mutable texture of one level.
GLuint NewTargetTexture(GLenum internalFormat, int width, int height);

// Every draw of a frame goes through here, so the frame's count is exact.
struct DrawCounter {
    int calls = 0;
    void Elements(GLenum mode, GLsizei count, GLenum type, GLsizei instances = 1) {
        if (instances == 1)
            glDrawElements(mode, count, type, nullptr);
        else
            glDrawElementsInstanced(mode, count, type, nullptr, instances);
        ++calls;
    }
    void Arrays(GLenum mode, GLint first, GLsizei count) {
        glDrawArrays(mode, first, count);
        ++calls;
    }
};

// Images under assets/, loaded once (ImageFile) and kept for the renderer's life, within a
// budget of texture memory. A file that does not load, or would pass the budget, is reported
// once and drawn as plain white (the tint still shows).
class TextureCache {
public:
    static constexpr size_t kDefaultBudget = size_t(512) << 20;

    explicit TextureCache(std::string assetsDir, size_t budgetBytes = kDefaultBudget)
        : assetsDir_(std::move(assetsDir)), budget_(budgetBytes) {}
    ~TextureCache();
    // `path` as stored: the UI draws its texels as they are.
    GLuint Get(const std::string& path) { return Get(path, false); }
    // `path` as sRGB colour, which the GPU turns linear as it samples: surfaces in the lit pass.
    GLuint GetColour(const std::string& path) { return Get(path, true); }
    GLuint White();
    size_t bytes() const { return bytes_; }  // the loaded textures' with their smaller levels

private:
    GLuint Get(const std::string& path, bool srgb);

    std::string assetsDir_;
    std::unordered_map<std::string, GLuint> textures_;  // by path, "srgb:" before sRGB ones
    GLuint white_ = 0;
    size_t budget_, bytes_ = 0;
};

}  // namespace engine::gl
