/*
 * Builds shader programs, makes textures to render into, and loads images into cached textures. A
 * program passes through two compiles and one link, and the first step that fails fills the error
 * text and yields 0. The texture cache answers a repeated request from its map; a new one is
 * decoded, checked against the byte budget and uploaded with its smaller levels, while an empty
 * path, a failed load or a spent budget gives one shared white texel. All of it needs a current GL
 * context, the cache's destructor included.
 */
#include "platform/render/gl_common.h"

#include <cstring>

#include "platform/core/log.h"
#include "platform/render/image_file.h"

namespace engine::gl {
namespace {

GLuint Compile(GLenum kind, const char* source, std::string& error) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

bool HasExtension(const char* name) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* e = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        // Compares whole names, so a name that is only the beginning of a listed extension does
        // not match.
        if (e && std::strcmp(e, name) == 0) return true;
    }
    return false;
}

GLuint BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here and go away with the program, so deleting
    // them before the link status is read leaves neither outcome with a shader to free.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

TextureCache::~TextureCache() {
    // Several keys may hold the white texture after failed loads, so the loop passes it over and
    // it is deleted once, below.
    for (auto& [path, t] : textures_)
        if (t != white_) glDeleteTextures(1, &t);
    if (white_) glDeleteTextures(1, &white_);
}

GLuint NewTargetTexture(GLenum internalFormat, int width, int height) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    if (internalFormat == kBgraFormat) {
        glTexImage2D(GL_TEXTURE_2D, 0, kBgraFormat, width, height, 0, kBgraFormat, GL_UNSIGNED_BYTE,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    } else {
        glTexStorage2D(GL_TEXTURE_2D, 1, internalFormat, width, height);
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return t;
}

GLuint TextureCache::White() {
    if (!white_) {
        const unsigned char px[4] = {255, 255, 255, 255};
        glGenTextures(1, &white_);
        glBindTexture(GL_TEXTURE_2D, white_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    return white_;
}

GLuint TextureCache::Get(const std::string& path, bool srgb) {
    if (path.empty()) return White();
    // One file asked for in both forms is two textures, each counted against the budget, since the
    // texel format is fixed at upload.
    const std::string key = srgb ? "srgb:" + path : path;
    auto it = textures_.find(key);
    if (it != textures_.end()) return it->second;
    const std::string full = assetsDir_ + "/" + path;
    ImageFile image;
    std::string error;
    if (!image.Load(full, error)) {
        Log::Warning(error);
        // Keeping white under the key makes the next request a plain hit, so the file is neither
        // read nor reported again.
        return textures_[key] = White();
    }
    // The texels with their smaller levels.
    const size_t bytes = size_t(image.width()) * size_t(image.height()) * 4 * 4 / 3;
    // A 1024 by 1024 image counts 1048576 * 16 / 3 = 5592405 bytes, the extra third being its
    // smaller levels. Reaching the budget exactly is still allowed. The sum is raised only after
    // this check, so a refused image takes nothing from later, smaller ones.
    if (bytes_ + bytes > budget_) {
        Log::Warning("image '" + full + "' does not load: " + std::to_string(bytes >> 20) +
                     " MiB more would pass the " + std::to_string(budget_ >> 20) +
                     " MiB the textures may take");
        return textures_[key] = White();
    }
    bytes_ += bytes;
    const int w = image.width(), h = image.height();
    const unsigned char* data = image.rgba().data();
    GLuint t = 0;
    glGenTextures(1, &t);
    // A first load leaves its texture bound to the active unit, whereas a hit binds nothing, so
    // callers must bind the returned name themselves.
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, w, h, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, data);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return textures_[key] = t;
}

}  // namespace engine::gl
