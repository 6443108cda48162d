// gl_scene_target.h — the 3D view's own framebuffer while it renders below the window's size or
// has screen effects to go through; the final composite (PostPass) draws it into the window.
#pragma once

#include <string>

#include "platform/render/gl_common.h"

namespace engine::gl {

class SceneTarget {
public:
    SceneTarget() = default;
    SceneTarget(const SceneTarget&) = delete;
    SceneTarget& operator=(const SceneTarget&) = delete;
    ~SceneTarget();

    // Binds a framebuffer of `w` x `h` pixels, made or resized as needed; false (and the
    // window's framebuffer bound) if it is not complete.
    bool Bind(int w, int h);
    // The colour texture in BGRA byte order from the next size on: the only order llvmpipe
    // copies through its fast path.
    void SetBgra(bool bgra) { bgra_ = bgra; }
    GLuint colour() const { return color_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    GLuint fbo_ = 0, color_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
    bool bgra_ = false;
};

}  // namespace engine::gl
