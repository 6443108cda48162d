/*
 * Keeps a colour texture and a depth-stencil buffer behind one framebuffer, and reallocates their
 * storage only when Bind gets a different size from the last.
 */
#include "platform/render/gl_scene_target.h"

namespace engine::gl {

// The context that owns these names must still be current here.
SceneTarget::~SceneTarget() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteTextures(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
}

bool SceneTarget::Bind(int w, int h) {
    if (!fbo_) {
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &depth_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    // Both sizes start at 0, so the first call with a real size allocates too.
    if (w != width_ || h != height_) {
        // A texture of one level is immutable: a new size needs a new one.
        glDeleteTextures(1, &color_);
        color_ = NewTargetTexture(bgra_ ? kBgraFormat : GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  depth_);
        // Stored before the completeness check: a size that fails is checked again on the next
        // call, but not allocated again.
        width_ = w;
        height_ = h;
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }
    return true;
}

}  // namespace engine::gl
