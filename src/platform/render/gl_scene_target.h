// gl_scene_target.h — the 3D view's own framebuffer while it renders below the window's size,
// and its upscale to the window: one triangle over the screen, sampled with linear filtering
// (a tenth cheaper on software GL than a blit, which draws through a heavier shader of its own).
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

    bool Init(std::string& error);
    // Binds a framebuffer of `w` x `h` pixels, made or resized as needed; false (and the
    // window's framebuffer bound) if it is not complete.
    bool Bind(int w, int h);
    // Draws the view into the window's framebuffer at `w` x `h` pixels.
    void DrawToWindow(int w, int h, DrawCounter& draws);

private:
    GLuint fbo_ = 0, color_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
    GLuint program_ = 0, vao_ = 0;
};

}  // namespace engine::gl
