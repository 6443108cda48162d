/*
 * Turns the finished view texture into the window's picture, with optional effects. Composite
 * drives it: CompositeFor supplies a shader variant, Bloom fills a small blurred texture when
 * asked, and the result is drawn either straight to the window or through the grade target and a
 * plain copy. Init has to succeed first, as it makes the vertex array, sampler and bloom programs
 * the other methods use. Variants are built on first use and kept, while the targets are remade
 * when their size changes.
 */
#include "platform/render/gl_post_pass.h"

#include <algorithm>

#include "platform/core/log.h"
#include "platform/render/gl_shader_sources.h"

namespace engine::gl {
namespace {
// Texture units: the scene is on 2 (as the lit pass leaves it free), the bloom on 6.
constexpr int kSceneUnit = 2, kBloomUnit = 6;
}  // namespace

PostPass::~PostPass() {
    for (Program& p : composites_)
        if (p.id) glDeleteProgram(p.id);
    if (bright_) glDeleteProgram(bright_);
    if (blur_) glDeleteProgram(blur_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (nearestSampler_) glDeleteSamplers(1, &nearestSampler_);
    // GL ignores the name 0, so these pairs need no check if no bloom was ever drawn.
    glDeleteFramebuffers(2, bloomFbo_);
    glDeleteTextures(2, bloomTex_);
    if (gradeFbo_) glDeleteFramebuffers(1, &gradeFbo_);
    if (gradeTex_) glDeleteTextures(1, &gradeTex_);
}

// Leaves the grade framebuffer bound whatever it returns. Storage is replaced only when the size
// differs, so a steady size costs a bind and a status check. On false, Composite draws the effects
// directly into the window instead.
bool PostPass::GradeTarget(int w, int h) {
    if (!gradeFbo_) glGenFramebuffers(1, &gradeFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, gradeFbo_);
    if (w != gradeW_ || h != gradeH_) {
        if (gradeTex_) glDeleteTextures(1, &gradeTex_);
        glActiveTexture(GL_TEXTURE0);  // not a unit a pass samples from
        gradeTex_ = NewTargetTexture(GL_RGBA8, w, h);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, gradeTex_, 0);
        gradeW_ = w;
        gradeH_ = h;
    }
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

bool PostPass::Init(std::string& error, bool opaqueCopy) {
    // Set before the first CompositeFor call, because the plain copy is compiled with this choice
    // and then kept.
    opaqueCopy_ = opaqueCopy;
    glGenVertexArrays(1, &vao_);
    // A sampler object overrides the filtering of the texture on its unit, so the view can be read
    // by nearest texel without changing its own parameters.
    glGenSamplers(1, &nearestSampler_);
    glSamplerParameteri(nearestSampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glSamplerParameteri(nearestSampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glSamplerParameteri(nearestSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(nearestSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The plain composite and the bloom's now, so that a fault in them stops the start.
    if (!CompositeFor(PostEffects{})) {
        // CompositeFor leaves its message in `error_`, so it is passed on here.
        error = error_;
        return false;
    }
    bright_ = BuildProgram(kUpscaleVertex, kBloomBrightFragment, error);
    if (!bright_) return false;
    blur_ = BuildProgram(kUpscaleVertex, kBloomBlurFragment, error);
    if (!blur_) return false;
    glUseProgram(bright_);
    // Sampler units are program state: set once here, they hold for every later draw.
    glUniform1i(glGetUniformLocation(bright_, "uScene"), kSceneUnit);
    brightTexel_ = glGetUniformLocation(bright_, "uTexel");
    brightThreshold_ = glGetUniformLocation(bright_, "uThreshold");
    glUseProgram(blur_);
    glUniform1i(glGetUniformLocation(blur_, "uSource"), kBloomUnit);
    blurStep_ = glGetUniformLocation(blur_, "uStep");
    return true;
}

PostPass::Program* PostPass::CompositeFor(const PostEffects& e) {
    const bool sting = e.sting > 0;
    // Each effect owns one bit of the index: bloom with grain gives 1 | 4 = 5, and all four give
    // 15, the last of the 16 slots. Strengths stay out of it, being uniforms.
    const size_t bits =
        size_t(e.bloom) | size_t(e.vignette) << 1 | size_t(e.grain) << 2 | size_t(sting) << 3;
    Program& p = composites_[bits];
    if (p.id) return &p;
    std::string fragment = kCompositeFragment;
    std::string defines;
    if (e.bloom) defines += "#define BLOOM\n";
    if (e.vignette) defines += "#define VIGNETTE\n";
    if (e.grain) defines += "#define GRAIN\n";
    if (sting) defines += "#define STING\n";
    // GLSL wants its #version line ahead of everything but comments and blank space, so the
    // defines go in after the first newline.
    fragment.insert(fragment.find('\n') + 1, defines);
    // The plain copy goes through a quad of its own: the shape software GL's fast copy takes.
    const bool copy = bits == 0;
    p.vertices = copy ? 6 : 3;
    std::string why;
    std::string copyFragment = kCopyFragment;
    if (opaqueCopy_) copyFragment.insert(copyFragment.find('\n') + 1, "#define OPAQUE\n");
    p.id = BuildProgram(copy ? kQuadVertex : kUpscaleVertex,
                        copy ? copyFragment.c_str() : fragment.c_str(), why);
    if (!p.id) {
        error_ = "composite shader: " + why;
        Log::Error(error_);
        return nullptr;
    }
    glUseProgram(p.id);
    glUniform1i(glGetUniformLocation(p.id, "uScene"), kSceneUnit);
    glUniform1i(glGetUniformLocation(p.id, "uBloom"), kBloomUnit);
    // A uniform that a variant lacks gets location -1, which glUniform calls ignore, so the same
    // set-up serves all the variants.
    auto u = [&](const char* name) { return glGetUniformLocation(p.id, name); };
    p.bloomStrength = u("uBloomStrength");
    p.aspect = u("uAspect");
    p.vignette = u("uVignette");
    p.grainSeed = u("uGrainSeed");
    p.grain = u("uGrain");
    p.sting = u("uSting");
    p.jolt = u("uJolt");
    return &p;
}

// No vertex buffers are attached to `vao_`, so the corners have to come from the vertex shader.
// The caller sets the program, target and viewport first.
void PostPass::FullScreen(DrawCounter& draws, GLsizei vertices) {
    glBindVertexArray(vao_);
    draws.Arrays(GL_TRIANGLES, 0, vertices);
}

// Ends with the blurred result bound on the bloom unit, that unit active, and the framebuffer and
// viewport changed; Composite sets its own again afterwards.
void PostPass::Bloom(GLuint scene, int sceneW, int sceneH, float threshold, DrawCounter& draws) {
    // A 1280 x 720 view gives 320 x 180. A side under 4 pixels would divide to 0, so it is held at
    // 1.
    const int w = std::max(sceneW / 4, 1), h = std::max(sceneH / 4, 1);
    if (w != bloomW_ || h != bloomH_) {
        if (!bloomFbo_[0]) glGenFramebuffers(2, bloomFbo_);
        glDeleteTextures(2, bloomTex_);
        glActiveTexture(GL_TEXTURE0);  // not a unit a pass samples from
        for (int i = 0; i < 2; ++i) {
            bloomTex_[i] = NewTargetTexture(GL_RGBA8, w, h);
            glBindFramebuffer(GL_FRAMEBUFFER, bloomFbo_[i]);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                   bloomTex_[i], 0);
        }
        bloomW_ = w;
        bloomH_ = h;
    }
    glViewport(0, 0, w, h);
    glActiveTexture(GL_TEXTURE0 + kSceneUnit);
    glBindTexture(GL_TEXTURE_2D, scene);
    // Bright part into 0, across into 1, down into 0.
    glBindFramebuffer(GL_FRAMEBUFFER, bloomFbo_[0]);
    glUseProgram(bright_);
    // This step is one texel of the full-size scene, whereas the blur's steps below are texels of
    // the small target.
    glUniform2f(brightTexel_, 1.0f / float(sceneW), 1.0f / float(sceneH));
    glUniform1f(brightThreshold_, threshold);
    FullScreen(draws);
    glUseProgram(blur_);
    glActiveTexture(GL_TEXTURE0 + kBloomUnit);
    // Axis 0 reads texture 0 and writes 1, then axis 1 reads 1 and writes 0. Two textures are
    // needed because sampling the one being drawn into is undefined in GL.
    for (int axis = 0; axis < 2; ++axis) {
        glBindFramebuffer(GL_FRAMEBUFFER, bloomFbo_[1 - axis]);
        glBindTexture(GL_TEXTURE_2D, bloomTex_[axis]);
        glUniform2f(blurStep_, axis == 0 ? 1.0f / float(w) : 0.0f,
                    axis == 1 ? 1.0f / float(h) : 0.0f);
        FullScreen(draws);
    }
    // The last blur left texture 1 on this unit, but the finished bloom is in 0.
    glBindTexture(GL_TEXTURE_2D, bloomTex_[0]);
}

void PostPass::SetEffects(Program& p, int w, int h, const PostEffects& effects) {
    glUseProgram(p.id);
    glUniform1f(p.bloomStrength, effects.bloomStrength);
    // The width is given relative to the height: 1280 x 720 yields about (1.78, 1).
    glUniform2f(p.aspect, float(w) / float(std::max(h, 1)), 1.0f);
    glUniform1f(p.vignette, effects.vignetteStrength);
    // A new pattern each frame, the same for the same frame.
    const uint64_t f = effects.frame;
    // Frame 10 gives the seeds 13654 and 64250. Both multipliers are odd, so neither seed repeats
    // within 65536 consecutive frames.
    glUniform2ui(p.grainSeed, GLuint((f * 7919) % 65536), GLuint((f * 104729) % 65536));
    glUniform1f(p.grain, effects.grainStrength);
    glUniform1f(p.sting, effects.sting);
    glUniform2f(p.jolt, effects.jolt.x, effects.jolt.y);
}

void PostPass::Composite(GLuint scene, int sceneW, int sceneH, int w, int h,
                         const PostEffects& effects, DrawCounter& draws, bool nearest) {
    const PostEffects plain;
    Program* p = CompositeFor(effects);
    // Init has already built the plain variant, so this comes from the cache.
    Program* copy = CompositeFor(plain);
    if (!p) p = copy;  // a faulty variant: the view at least
    if (!p) return;
    // The extra step is taken only for a variant with effects and a view smaller than the window
    // on either side: 768 x 432 into 1280 x 720 takes two draws, equal sizes one. GradeTarget
    // comes last in the test, so its texture is allocated only when needed.
    const bool grade = p != copy && (sceneW < w || sceneH < h) && GradeTarget(sceneW, sceneH);
    // Bloom binds its own framebuffers, so the grade target is bound again below.
    if (effects.bloom) Bloom(scene, sceneW, sceneH, effects.bloomThreshold, draws);
    GLuint source = scene;
    if (grade) {
        // The effects at the view's size, then a plain copy up to the window's.
        glBindFramebuffer(GL_FRAMEBUFFER, gradeFbo_);
        glViewport(0, 0, sceneW, sceneH);
        glActiveTexture(GL_TEXTURE0 + kSceneUnit);
        glBindTexture(GL_TEXTURE_2D, scene);
        // The window's size, not the view's, sets the aspect, since that is the shape in which the
        // graded picture is finally seen.
        SetEffects(*p, w, h, effects);
        FullScreen(draws, p->vertices);
        source = gradeTex_;
        // The effects are in the texture now; drawing with the same variant again would apply them
        // twice.
        p = copy;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, w, h);
    glActiveTexture(GL_TEXTURE0 + kSceneUnit);
    glBindTexture(GL_TEXTURE_2D, source);
    // Bound for this last draw alone, where the scaling happens. Left in place, it would override
    // the filtering of whatever texture is next put on this unit.
    if (nearest) glBindSampler(GLuint(kSceneUnit), nearestSampler_);
    // Needed for the plain copy too, since it makes the program current.
    SetEffects(*p, w, h, effects);
    FullScreen(draws, p->vertices);
    if (nearest) glBindSampler(GLuint(kSceneUnit), 0);
    glBindVertexArray(0);
    // Not bound while the next frame draws into them.
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0 + kBloomUnit);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace engine::gl
