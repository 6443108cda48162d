// gl_renderer.h — draws a world through OpenGL ES 3.0 (GLSL ES 3.00): the view of the first
// enabled camera, every mesh renderer batched by mesh and texture into instanced draws, up to
// eight point and spot lights chosen per view, the baked ambient volume of the lightmap refresh,
// distance fog into the camera's background, world text, outlines, the held item over the
// world, the cutscene fade, the UI canvases and the touch controls. Needs a current GL ES 3.0
// context (GameWindow makes one). See docs/rendering.md.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/render_quality.h"
#include "platform/settings/player_settings.h"

namespace engine {

class World;

// The frame's passes, in drawing order, for RenderStats::passMs.
enum class RenderPassId {
    Setup,
    Shadows,
    Depth,
    Lit,
    Outlines,
    Held,
    Composite,  // the upscale with the screen effects, bloom included
    Canvases,
    TouchControls,
    Count
};
const char* RenderPassName(RenderPassId pass);

struct RenderStats {
    int drawCalls = 0;  // every glDraw* of the frame, UI included
    int instances = 0;  // mesh renderers drawn
    int batches = 0;    // instanced draws of the world and the held item
    int texts = 0;      // world texts drawn (all of a pass's in one draw)
    int uiQuads = 0;    // the 2D layer's quads: panels, images, glyphs, circles
    int lights = 0;     // lights used for this view
    int lightCandidates = 0;
    float renderScale = 1;        // the 3D view's share of the window's size this frame
    bool nearestUpscale = false;  // the view went up to the window by whole pixels
    QualityLevel quality = QualityLevel::High;  // the level this frame drew at
    int shadowMaps = 0;                         // lamps that cast shadows this frame
    uint64_t ambientBakes = 0;                  // lightmap rebuilds since the renderer started
    // Wall-clock milliseconds of each pass, finished one by one; filled while
    // RenderSettings::timePasses is on (which costs the pipelining between passes).
    float passMs[int(RenderPassId::Count)] = {};
};

// The look of the building; defaults tuned for a dark, cold, foggy basement with warm lamps.
struct RenderSettings {
    Vector3 ambient{0.045f, 0.055f, 0.080f};  // linear; cold, very low
    float bounceStrength = 0.6f;              // scales the baked bounce light
    float occlusionStrength = 0.85f;          // how dark the baked openness makes corners
    float fogDensity = 0.06f;                 // per metre, squared-exponential fog
    float exposure = 1.0f;
    // Share of the window's width and height the 3D view renders at before it is scaled up
    // (the UI always draws at full size). 0 chooses: 1 on a GPU, SoftwareRenderScale on a
    // software renderer such as Mesa's llvmpipe, which spends nearly all its time shading pixels.
    float renderScale = 0;
    // The player's graphics setting. It picks the quality level (what Low and High draw:
    // QualityProfileFor) and, when renderScale chooses, the view's size: Low draws the 3D view
    // at 0.6 of what Auto would (a slow phone keeps its frame rate), High at the window's full
    // size.
    GraphicsQuality quality = GraphicsQuality::Auto;
    // The level Auto draws at: High until the window's QualityChooser has timed the first
    // frames. Runs that must repeat (screenshots, tests, benches) leave it as it is.
    QualityLevel autoLevel = QualityLevel::High;
    // The effects drawn instead of the level's, for tests and benches.
    std::optional<QualityProfile> effects;
    // The varying vectors the lit pass may use, below the context's (0: all of them): a phone's
    // share of flat lamps on a desktop, for tests.
    int varyingVectors = 0;
    bool timePasses = false;  // for benchmarks: RenderStats::passMs
};

// A software renderer's 3D view has a fixed budget of pixels, whatever the window's size: its
// cost is all per pixel. 576 x 324 is 0.45 of a 720p window.
inline constexpr int kSoftwareViewPixels = 576 * 324;
// The render scale that fits a window's 3D view into that budget, at most 1.
float SoftwareRenderScale(int windowWidth, int windowHeight);

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Builds shaders, meshes and the UI font; false with the reason. `assetsDir` resolves
    // texture paths; `fontPath` empty: DejaVu Sans from the system fonts.
    bool Init(const std::string& assetsDir, std::string& error, const std::string& fontPath = {});
    // Draws one frame into the current framebuffer of `width` x `height` pixels.
    void Render(World& world, int width, int height);

    const RenderStats& stats() const;
    RenderSettings settings;

    // The frame just drawn (read before the swap): RGBA, top row first.
    void ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) const;
    bool SaveScreenshot(const std::string& path, std::string& error) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
