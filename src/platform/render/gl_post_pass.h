// gl_post_pass.h — the final composite of the 3D view into the window: its upscale from the
// render scale, bloom on what glows, the vignette, film grain and a sting's jolt (bloom adds
// three small passes at a quarter of the view's size before it). At the window's size they
// are one pass. Below it, the effects are drawn at the view's size into a texture of its own
// and the upscale is a plain copy: software GL copies a plain texture through a fast path, and
// the effects' arithmetic then runs on a fifth of the pixels. The UI then draws over it at the
// window's full size.
#pragma once

#include <array>
#include <string>

#include "platform/core/math.h"
#include "platform/render/gl_common.h"

namespace engine::gl {

struct PostEffects {
    bool bloom = false, vignette = false, grain = false;
    float bloomStrength = 0.9f;
    // The display value a colour passes before it glows (a lamp's bulb, the daylight beyond the
    // exit; not a lit wall).
    float bloomThreshold = 0.62f;
    float vignetteStrength = 0.55f;
    float grainStrength = 0.045f;
    uint64_t frame = 0;  // the grain's pattern: the same frame number, the same grain
    float sting = 0;     // 0..1
    Vector2 jolt{0, 0};  // the sting's shake, in uv

    bool any() const { return bloom || vignette || grain || sting > 0; }
};

class PostPass {
public:
    PostPass() = default;
    PostPass(const PostPass&) = delete;
    PostPass& operator=(const PostPass&) = delete;
    ~PostPass();

    // `opaqueCopy`: the plain copy writes an alpha of 1 into the window rather than the view's
    // own (see kCopyFragment).
    bool Init(std::string& error, bool opaqueCopy = true);
    // Draws `scene` (a texture of `sceneW` x `sceneH`) into the window's framebuffer at `w` x `h`
    // pixels with `effects`. The bloom's passes draw into their own targets first. `nearest`
    // scales the view up by whole view pixels instead of blending them.
    void Composite(GLuint scene, int sceneW, int sceneH, int w, int h, const PostEffects& effects,
                   DrawCounter& draws, bool nearest = false);

private:
    struct Program {
        GLuint id = 0;
        GLint bloomStrength = -1, aspect = -1, vignette = -1, grainSeed = -1, grain = -1,
              sting = -1, jolt = -1;
        GLsizei vertices = 3;  // one triangle over the screen, or the plain copy's quad
    };
    Program* CompositeFor(const PostEffects& effects);
    void Bloom(GLuint scene, int sceneW, int sceneH, float threshold, DrawCounter& draws);
    void FullScreen(DrawCounter& draws, GLsizei vertices = 3);
    // The framebuffer of a colour texture of `w` x `h` for the effects below the window's size.
    bool GradeTarget(int w, int h);
    void SetEffects(Program& p, int w, int h, const PostEffects& effects);

    std::array<Program, 16> composites_;  // by the effects' bits
    std::string error_;
    GLuint bright_ = 0, blur_ = 0, vao_ = 0;
    GLuint nearestSampler_ = 0;
    bool opaqueCopy_ = true;
    GLint brightTexel_ = -1, brightThreshold_ = -1, blurStep_ = -1;
    GLuint bloomFbo_[2] = {}, bloomTex_[2] = {};
    int bloomW_ = 0, bloomH_ = 0;
    GLuint gradeFbo_ = 0, gradeTex_ = 0;
    int gradeW_ = 0, gradeH_ = 0;
};

}  // namespace engine::gl
