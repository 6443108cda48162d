#include "platform/render/gl_renderer.h"

#include <stb_image_write.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/audio/captions.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/cutscene/cutscene_system.h"
#include "platform/render/ambient_volume.h"
#include "platform/render/brightness_curve.h"
#include "platform/render/gl_common.h"
#include "platform/render/gl_lit_programs.h"
#include "platform/render/gl_mesh_buffers.h"
#include "platform/render/gl_model_buffers.h"
#include "platform/render/gl_outline_pass.h"
#include "platform/render/gl_post_pass.h"
#include "platform/render/gl_scene_target.h"
#include "platform/render/gl_shader_sources.h"
#include "platform/render/gl_shadow_pass.h"
#include "platform/render/gl_ui_renderer.h"
#include "platform/render/gl_world_text_pass.h"
#include "platform/render/lightmapper.h"
#include "platform/render/render_scene.h"
#include "platform/render/screen_effects.h"
#include "platform/ui/touch_controls.h"

namespace engine {
namespace {

constexpr const char* kDefaultFont = "fonts/DejaVuSans.ttf";  // in the assets

// Boxes, planes, cylinders and prisms: the walls, floors and furniture that hide most of the view,
// at few vertices each. Spheres and capsules are small props of many vertices; on a software
// pipeline their vertices cost more than the overdraw a depth pre-pass would save, so they
// write their depth in the lit pass.
bool InDepthPrePass(MeshShape mesh) {
    return mesh == MeshShape::Box || mesh == MeshShape::Plane || mesh == MeshShape::Cylinder ||
           mesh == MeshShape::HexPrism;
}

}  // namespace

struct GlRenderer::Impl {
    // Where each pass's instances start in the frame's instance buffer.
    struct PassRanges {
        uint32_t meshes = 0, outlines = 0;
    };

    std::string assetsDir;
    std::unique_ptr<gl::TextureCache> textures;
    gl::UiRenderer ui;
    gl::DrawCounter draws;
    gl::MeshBuffers meshes;
    gl::ModelBuffers models;
    gl::LitPrograms lit;
    gl::WorldTextPass texts;
    gl::OutlinePass outlines;
    gl::SceneTarget target;
    gl::ShadowPass shadows;
    gl::PostPass post;
    GLuint depthProgram = 0;
    GLint duViewProj = -1;
    GLuint volumeTexture = 0;
    // Low on software GL samples the surfaces' textures from the nearer mip level alone:
    // a trilinear fetch is two bilinear ones, and the walls and floors cover most of the view.
    GLuint nearestMipSampler = 0;
    bool nearestMips = false;  // this frame's lit passes use it
    AmbientVolume volume;
    std::vector<StaticSolid> bakeSolids;
    std::vector<RenderLight> bakeLights;
    RenderScene scene;
    RenderStats stats;
    bool softwareRenderer = false;
    // The window's framebuffer has depth and stencil buffers. A window opened without them
    // (GameWindow does on llvmpipe) takes the 3D view from its own target at any size.
    bool windowDepth = true;
    // The bake as 32-bit floats: software GL filters them faster than halves, which it must
    // convert texel by texel. Only where they filter (OES_texture_float_linear); GPUs keep the
    // halves, at half the memory traffic.
    GLenum volumeFormat = GL_RGBA16F;
    bool timing = false;
    RenderPassId timedPass = RenderPassId::Setup;
    std::chrono::steady_clock::time_point lapStart;
    const World* bakedWorld = nullptr;
    size_t bakedSceneLoads = 0;
    int width = 0, height = 0;

    ~Impl();
    bool Init(const std::string& assets, const std::string& fontPath, std::string& error);
    void Bake(World& world);
    void UploadVolume();
    // The depth pre-pass, the lit pass, the world text and the outlines of one pass.
    void DrawPass(const RenderPass& pass, const PassRanges& ranges, const Matrix4& viewProj);
    void Render(World& world, int w, int h, const RenderSettings& settings);
    // While timing: finishes the GL work so far, charges it to the pass running, and starts
    // `next`.
    void Lap(RenderPassId next);
    // On software GL, hands the work queued so far to the rasterizer's threads, which start
    // on it while this thread sets up the rest; otherwise they would wait for the end of the
    // frame's set-up. Never on a GPU: on a tiling GPU a flush in mid-pass ends the pass and
    // costs a reload of every tile.
    void Kick() {
        if (softwareRenderer) glFlush();
    }
};

void GlRenderer::Impl::Lap(RenderPassId next) {
    if (!timing) return;
    glFinish();
    auto now = std::chrono::steady_clock::now();
    stats.passMs[int(timedPass)] +=
        std::chrono::duration<float, std::milli>(now - lapStart).count();
    lapStart = now;
    timedPass = next;
}

GlRenderer::Impl::~Impl() {
    if (volumeTexture) glDeleteTextures(1, &volumeTexture);
    if (nearestMipSampler) glDeleteSamplers(1, &nearestMipSampler);
    if (depthProgram) glDeleteProgram(depthProgram);
}

bool GlRenderer::Impl::Init(const std::string& assets, const std::string& fontPath,
                            std::string& error) {
    assetsDir = assets;
    textures = std::make_unique<gl::TextureCache>(assets);
    // The plainest two now, so that a fault in the shader stops the start.
    if (!lit.Init(error)) return false;
    if (!outlines.Init(error)) return false;
    depthProgram = gl::BuildProgram(gl::kDepthVertex, gl::kDepthFragment, error);
    if (!depthProgram) return false;
    duViewProj = glGetUniformLocation(depthProgram, "uViewProj");
    if (!texts.Init(error)) return false;
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string rendererName = name ? name : "";
#ifdef __EMSCRIPTEN__
    // WebGL calls itself "WebKit WebGL"; the GL behind it (SwiftShader, say) has the unmasked name.
    constexpr GLenum kUnmaskedRenderer = 0x9246;  // WEBGL_debug_renderer_info
    if (emscripten_webgl_enable_extension(emscripten_webgl_get_current_context(),
                                          "WEBGL_debug_renderer_info"))
        if (const GLubyte* unmasked = glGetString(kUnmaskedRenderer))
            rendererName += std::string(" ") + reinterpret_cast<const char*>(unmasked);
    while (glGetError() != GL_NO_ERROR) {
    }
#endif
    softwareRenderer = rendererName.find("llvmpipe") != std::string::npos ||
                       rendererName.find("softpipe") != std::string::npos ||
                       rendererName.find("SwiftShader") != std::string::npos;
    if (softwareRenderer && gl::HasExtension("GL_OES_texture_float_linear"))
        volumeFormat = GL_RGBA32F;
    // llvmpipe copies a BGRA view to a window without depth by its linear rasterizer, span by
    // span, instead of running the copy shader at each pixel.
    const bool linearCopy = rendererName.find("llvmpipe") != std::string::npos &&
                            gl::HasExtension("GL_EXT_texture_format_BGRA8888");
    target.SetBgra(linearCopy);
    if (!post.Init(error, !linearCopy)) return false;
    if (!ui.Init(*textures, fontPath.empty() ? assets + "/" + kDefaultFont : fontPath, error))
        return false;
    meshes.Init();
    GLint depthBits = 0, stencilBits = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    windowDepth = depthBits > 0 && stencilBits > 0;
    if (softwareRenderer) {
        glGenSamplers(1, &nearestMipSampler);
        glSamplerParameteri(nearestMipSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        glSamplerParameteri(nearestMipSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glSamplerParameteri(nearestMipSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glSamplerParameteri(nearestMipSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    }
    glGenTextures(1, &volumeTexture);
    UploadVolume();  // neutral until the first bake
    return true;
}

void GlRenderer::Impl::Bake(World& world) {
    auto start = std::chrono::steady_clock::now();
    GatherBakeInputs(world, bakeSolids, bakeLights);
    volume = BakeAmbientVolume(bakeSolids, bakeLights);
    UploadVolume();
    ++stats.ambientBakes;
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    Log::Info("lightmap: baked " + std::to_string(bakeSolids.size()) + " static solids, " +
              std::to_string(bakeLights.size()) + " lights into " + std::to_string(volume.size.x) +
              "x" + std::to_string(volume.size.y) + "x" + std::to_string(volume.size.z) +
              " cells in " + std::to_string(int(ms)) + " ms");
}

void GlRenderer::Impl::UploadVolume() {
    glBindTexture(GL_TEXTURE_3D, volumeTexture);
    if (volume.empty()) {
        const float neutral[4] = {0, 0, 0, 1};
        glTexImage3D(GL_TEXTURE_3D, 0, GLint(volumeFormat), 1, 1, 1, 0, GL_RGBA, GL_FLOAT, neutral);
    } else {
        glTexImage3D(GL_TEXTURE_3D, 0, GLint(volumeFormat), volume.size.x, volume.size.y,
                     volume.size.z, 0, GL_RGBA, GL_FLOAT, volume.cells.data());
    }
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
        glTexParameteri(GL_TEXTURE_3D, wrap, GL_CLAMP_TO_EDGE);
}

void GlRenderer::Impl::DrawPass(const RenderPass& pass, const PassRanges& ranges,
                                const Matrix4& viewProj) {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Depth of the opaque batches first: the lit shader then runs once per visible pixel
    // (software GL spends nearly all its time in fragment shading).
    glUseProgram(depthProgram);
    glUniformMatrix4fv(duViewProj, 1, GL_FALSE, &viewProj[0][0]);
    glDepthFunc(GL_LESS);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    // Batches are sorted by mesh first, so one draw covers all the opaque ones of a mesh.
    for (size_t i = 0, next = 0; i < pass.batches.size(); i = next) {
        const RenderBatch& b = pass.batches[i];
        uint32_t count = 0;
        // Models (small props of many vertices) write their depth in the lit pass.
        for (next = i; next < pass.batches.size() && !pass.batches[next].transparent &&
                       pass.batches[next].model < 0 && b.model < 0 &&
                       pass.batches[next].mesh == b.mesh;)
            count += pass.batches[next++].count;
        if (count == 0) {
            next = i + 1;  // a blended batch or a model
            continue;
        }
        if (!InDepthPrePass(b.mesh)) continue;
        if (b.mesh == MeshShape::Plane) glDisable(GL_CULL_FACE);
        const gl::MeshBuffers::Mesh& mesh = meshes.Get(b.mesh);
        meshes.Bind(mesh, ranges.meshes + b.first);
        draws.Elements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, GLsizei(count));
        if (b.mesh == MeshShape::Plane) glEnable(GL_CULL_FACE);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (timedPass == RenderPassId::Depth) Lap(RenderPassId::Lit);
    Kick();

    lit.frame.viewProj = viewProj;
    ++lit.frame.stamp;
    glDepthFunc(GL_LEQUAL);
    // The surfaces' colour, normal and metal-rough units (every one of them repeats).
    constexpr GLuint kSurfaceUnits[] = {1, 3, 4};
    if (nearestMips)
        for (GLuint unit : kSurfaceUnits) glBindSampler(unit, nearestMipSampler);
    for (size_t i = 0; i < pass.batches.size(); ++i) {
        const RenderBatch& b = pass.batches[i];
        // Halfway, the first half goes to the rasterizer while the second is set up.
        if (i == pass.batches.size() / 2) Kick();
        if (!lit.Use(b)) continue;
        const bool model = b.model >= 0;
        const bool plane = !model && b.mesh == MeshShape::Plane;
        // The depth is there already for most; glass does not write it.
        glDepthMask(!b.transparent && (model || !InDepthPrePass(b.mesh)) ? GL_TRUE : GL_FALSE);
        if (b.transparent) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        // A plane is seen from both sides (a sheet of paper, a poster).
        if (plane) glDisable(GL_CULL_FACE);
        if (model) {
            const gl::ModelBuffers::Part* part =
                models.Get(*scene.models()[size_t(b.model)], b.part);
            if (part) {
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, part->albedo);
                glActiveTexture(GL_TEXTURE3);
                glBindTexture(GL_TEXTURE_2D, part->normal);
                glActiveTexture(GL_TEXTURE4);
                glBindTexture(GL_TEXTURE_2D, part->metalRough);
                glActiveTexture(GL_TEXTURE0);
                meshes.Bind(part->mesh, ranges.meshes + b.first);
                draws.Elements(GL_TRIANGLES, part->mesh.indexCount, GL_UNSIGNED_INT,
                               GLsizei(b.count));
            }
        } else {
            if (b.texture >= 0) {
                glActiveTexture(GL_TEXTURE1);
                glBindTexture(GL_TEXTURE_2D, textures->GetColour(scene.textures()[b.texture]));
            }
            const gl::MeshBuffers::Mesh& mesh = meshes.Get(b.mesh);
            meshes.Bind(mesh, ranges.meshes + b.first);
            draws.Elements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, GLsizei(b.count));
        }
        if (plane) glEnable(GL_CULL_FACE);
        if (b.transparent) glDisable(GL_BLEND);
    }
    glDepthMask(GL_TRUE);
    if (nearestMips)
        for (GLuint unit : kSurfaceUnits) glBindSampler(unit, 0);
    stats.batches += int(pass.batches.size());
    stats.instances += int(pass.instances.size());
    if (!pass.texts.empty())
        stats.texts += texts.Draw(pass, viewProj, ui, scene, volume, lit.frame, draws);
    if (timedPass == RenderPassId::Lit) Lap(RenderPassId::Outlines);
    if (!pass.outlines.empty())
        outlines.Draw(pass, ranges.outlines, viewProj, width, height, meshes, models,
                      scene.models(), draws);
}

void GlRenderer::Impl::Render(World& world, int w, int h, const RenderSettings& settings) {
    const int windowWidth = std::max(w, 1), windowHeight = std::max(h, 1);
    timing = settings.timePasses;
    std::fill(std::begin(stats.passMs), std::end(stats.passMs), 0.0f);
    if (timing) {
        glFinish();
        lapStart = std::chrono::steady_clock::now();
        timedPass = RenderPassId::Setup;
    }
    const QualityLevel level = ResolveQuality(settings.quality, settings.autoLevel);
    const QualityProfile profile = settings.effects ? *settings.effects : QualityProfileFor(level);
    stats.quality = level;
    nearestMips = nearestMipSampler && level == QualityLevel::Low;
    lit.varyingCap = settings.varyingVectors;
    // The cutscene fade darkens the 3D view in its own shaders (and its clear colour), so it
    // costs no full-screen pass; under a full fade the view is not drawn at all.
    float fade = 0;
    if (auto* cutscenes = world.FindFacility<CutsceneSystem>())
        fade = std::clamp(cutscenes->screenFade(), 0.0f, 1.0f);
    const float keep = 1 - fade;
    float scale = settings.renderScale > 0 ? std::min(settings.renderScale, 1.0f)
                  : softwareRenderer       ? SoftwareRenderScale(windowWidth, windowHeight)
                                           : 1.0f;
    if (settings.renderScale <= 0 && settings.quality == GraphicsQuality::Low)
        scale = std::max(scale * 0.6f, 0.25f);
    if (settings.renderScale <= 0 && settings.quality == GraphicsQuality::High) scale = 1;
    width = std::max(int(std::lround(windowWidth * scale)), 1);
    height = std::max(int(std::lround(windowHeight * scale)), 1);
    const float chosenScale = float(width) / float(windowWidth);

    gl::PostEffects effects;
    effects.bloom = profile.bloom;
    effects.bloomStrength = profile.bloomStrength;
    effects.vignette = profile.vignette;
    effects.grain = profile.grain;
    effects.frame = world.time().frameCount;
    BrightnessCurve brightness(1);
    if (auto* screen = world.FindFacility<ScreenEffects>()) {
        brightness = BrightnessCurve(screen->brightness);
        effects.sting = screen->sting();
        // The jolt: a few pixels' shake that dies with the sting, the same for the same frame.
        const uint64_t f = effects.frame;
        const float jx = float((f * 37) % 17) / 8.0f - 1.0f,
                    jy = float((f * 53) % 13) / 6.0f - 1.0f;
        effects.jolt = Vector2(jx, jy) * (effects.sting * 0.006f);
    }
    // Bloom keeps taking what glows, not the lifted walls, and a lamp's bulb keeps its glow.
    const float threshold = brightness(effects.bloomThreshold);
    effects.bloomStrength *= (1 - effects.bloomThreshold) / std::max(1 - threshold, 0.05f);
    effects.bloomThreshold = threshold;
    // The view goes through the composite when it is drawn smaller or has effects to take.
    const bool wantTarget = keep > 0 && (width != windowWidth || height != windowHeight ||
                                         effects.any() || !windowDepth);
    if (!wantTarget) {
        width = windowWidth;
        height = windowHeight;
    }
    draws.calls = 0;
    stats.instances = stats.batches = stats.texts = 0;
    stats.shadowMaps = 0;
    scene.SetShadowBudget(keep > 0 ? profile.shadowLights : 0);
    scene.Gather(world, float(width) / float(height));
    const RenderView& view = scene.view();

    // The lightmap: baked at each scene load and on each refresh request.
    bool refresh = world.GetFacility<Lightmapper>().TakePendingRefresh();
    if (&world != bakedWorld || world.scenes().history.size() != bakedSceneLoads) refresh = true;
    if (refresh) {
        Bake(world);
        bakedWorld = &world;
        bakedSceneLoads = world.scenes().history.size();
    }

    const RenderPass& worldPass = scene.world();
    const RenderPass& heldPass = scene.held();
    PassRanges worldRanges{0, uint32_t(worldPass.instances.size())};
    uint32_t heldStart = worldRanges.outlines + uint32_t(worldPass.outlines.size());
    PassRanges heldRanges{heldStart, heldStart + uint32_t(heldPass.instances.size())};
    const uint32_t shadowStart = heldRanges.outlines + uint32_t(heldPass.outlines.size());
    const bool drawView = view.hasCamera && keep > 0;
    if (drawView) {
        meshes.Upload(scene);
        lit.frame.SetLights(scene.lights());
        Lap(RenderPassId::Shadows);
        shadows.Draw(scene, shadowStart, profile.shadowMapSize, depthProgram, duViewProj, meshes,
                     models, draws);
        stats.shadowMaps = shadows.count();
        for (int k = 0; k < shadows.count(); ++k) {
            const size_t light = size_t(scene.shadowLights()[size_t(k)]);
            lit.frame.shadowMap[light] = k;
            lit.frame.shadowMatrix[size_t(k)] = shadows.matrix(k);
            lit.frame.shadowTile[size_t(k)] = shadows.tile(k);
        }
        if (shadows.count() > 0) Kick();
        // The view's clear is timed with the depth pre-pass, as the rasterizer takes them in one
        // batch of work: timed apart, it read as shadow maps at a level that draws none, and its
        // finish of its own cost a few tenths of a millisecond the frame never pays.
        Lap(RenderPassId::Depth);
    }

    bool offscreen = wantTarget && target.Bind(width, height);
    if (!offscreen) {
        width = windowWidth;
        height = windowHeight;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    stats.renderScale = keep > 0 ? float(width) / float(windowWidth) : chosenScale;

    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(view.background.r * keep, view.background.g * keep, view.background.b * keep, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    if (drawView) {
        Matrix4 viewProj = view.projection * view.view;
        gl::LitFrame& frame = lit.frame;
        Vector3 extent = volume.empty() ? Vector3(1) : Vector3(volume.size) * volume.cellSize;
        frame.volumeOrigin = volume.empty() ? Vector3(-0.5f) : volume.origin;
        frame.volumeInvExtent = 1.0f / extent;
        frame.volumeCell = volume.empty() ? 0.0f : volume.cellSize;
        frame.cameraPos = view.position;
        frame.ambient = settings.ambient;
        frame.bounce = settings.bounceStrength;
        frame.occlusion = settings.occlusionStrength;
        frame.fogColor = Vector3(view.background.r, view.background.g, view.background.b);
        frame.fogDensity = settings.fogDensity;
        frame.exposure = settings.exposure;
        frame.brightness = brightness;
        frame.keep = keep;
        outlines.SetKeep(keep);
        glActiveTexture(GL_TEXTURE5);
        glBindTexture(GL_TEXTURE_2D, shadows.count() > 0 ? shadows.texture() : 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_3D, volumeTexture);

        DrawPass(worldPass, worldRanges, viewProj);
        Lap(RenderPassId::Held);
        if (!heldPass.instances.empty()) {
            // The held item never clips into the wall in front of the player.
            glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            lit.frame.fogDensity = 0;
            DrawPass(heldPass, heldRanges, viewProj);
        }
        glBindVertexArray(0);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    Lap(RenderPassId::Composite);
    stats.nearestUpscale = false;
    if (offscreen) {
        // Low on software GL scales the view up by whole pixels: a blended fetch at each of the
        // window's pixels costs half as much again as the nearest texel, and Low's upscale is
        // nothing but that fetch. The UI over it stays at the window's full size. Blocks of
        // more than three window pixels (the player's own Low setting draws the view smaller
        // still) would show as a mosaic: those keep the smooth upscale.
        const bool smaller = target.width() < windowWidth || target.height() < windowHeight;
        stats.nearestUpscale = softwareRenderer && level == QualityLevel::Low && smaller &&
                               target.width() * 3 >= windowWidth;
        post.Composite(target.colour(), target.width(), target.height(), windowWidth, windowHeight,
                       effects, draws, stats.nearestUpscale);
        // The copy goes to the rasterizer on its own, ahead of the 2D layer: the tiles the UI
        // touches still copy on llvmpipe's linear path, and the copy no longer waits for the
        // swap (an offscreen surface's swap flushes nothing) or the next frame's first flush.
        Kick();
    }
    width = windowWidth;
    height = windowHeight;
    glViewport(0, 0, width, height);

    Lap(RenderPassId::Canvases);
    ui.Begin(width, height, draws);
    Vector2 screen{float(width), float(height)};
    ui.DrawCanvases(world, screen);
    if (timing) {
        ui.Flush();
        Lap(RenderPassId::TouchControls);
    }
    if (auto* touch = world.FindFacility<TouchControls>(); touch && touch->shown()) {
        touch->SetScreenSize(screen);
        ui.DrawTouchControls(*touch);
    }
    if (auto* captions = world.FindFacility<Captions>(); captions && captions->enabled())
        ui.DrawCaptions(*captions, world);
    ui.End();
    stats.uiQuads = ui.quads();
    Lap(RenderPassId::Count);

    stats.drawCalls = draws.calls;
    stats.lights = int(scene.lights().size());
    stats.lightCandidates = scene.lightCandidates();
}

// ---------------------------------------------------------------------------------------------
const char* RenderPassName(RenderPassId pass) {
    static const char* const names[] = {"setup",     "shadows",  "depth",
                                        "lit",       "outlines", "held",
                                        "composite", "canvases", "touch_controls"};
    static_assert(std::size(names) == size_t(RenderPassId::Count));
    return pass < RenderPassId::Count ? names[int(pass)] : "?";
}

float SoftwareRenderScale(int windowWidth, int windowHeight) {
    const double pixels = double(std::max(windowWidth, 1)) * double(std::max(windowHeight, 1));
    return float(std::min(1.0, std::sqrt(kSoftwareViewPixels / pixels)));
}

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

bool GlRenderer::Init(const std::string& assetsDir, std::string& error,
                      const std::string& fontPath) {
    return impl_->Init(assetsDir, fontPath, error);
}

void GlRenderer::Render(World& world, int width, int height) {
    impl_->Render(world, width, height, settings);
}

const RenderStats& GlRenderer::stats() const {
    return impl_->stats;
}

void GlRenderer::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const {
    width = impl_->width;
    height = impl_->height;
    rgba.resize(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL's rows start at the bottom.
    const size_t row = size_t(width) * 4;
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < height / 2; ++y) {
        uint8_t* a = rgba.data() + size_t(y) * row;
        uint8_t* b = rgba.data() + size_t(height - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // the window has no alpha
}

bool GlRenderer::SaveScreenshot(const std::string& path, std::string& error) const {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ReadPixels(rgba, w, h);
    if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace engine
