#include "platform/render/gl_renderer.h"

#include <stb_image_write.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/audio/captions.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/cutscene/cutscene_system.h"
#include "platform/render/ambient_volume.h"
#include "platform/render/gl_common.h"
#include "platform/render/gl_ui_renderer.h"
#include "platform/render/lightmapper.h"
#include "platform/render/primitive_mesh.h"
#include "platform/render/render_scene.h"
#include "platform/render/text_layout.h"
#include "platform/render/text_warnings.h"
#include "platform/render/world_text.h"
#include "platform/ui/touch_controls.h"

namespace engine {
namespace {

constexpr const char* kDefaultFont = "fonts/DejaVuSans.ttf";  // in the assets

// Per-instance data, the layout the vertex shaders read at locations 3..9.
struct GpuInstance {
    float model[16];
    float color[4];
    float emission[4];  // rgb glow, a roughness
    float extra[4];     // mesh pass: xy texture repeats per metre; outline pass: x the width
};
static_assert(sizeof(GpuInstance) == 28 * sizeof(float));

const char* kWorldVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
layout(location = 9) in vec4 iExtra;
uniform mat4 uViewProj;
invariant gl_Position;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
flat out vec4 vColor;
flat out vec4 vEmission;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec3 s = vec3(length(iModel0.xyz), length(iModel1.xyz), length(iModel2.xyz));
    vec4 world = model * vec4(aPos, 1.0);
    vWorldPos = world.xyz;
    // Rotation times scale: the inverse transpose is the rotation times 1/scale.
    vNormal = mat3(model) * (aNormal / max(s * s, vec3(1e-8)));
    // Box-projected texture coordinates in metres, so textures tile at a fixed size.
    vec3 p = aPos * s;
    vec3 n = abs(aNormal);
    vec2 uv = (n.x >= n.y && n.x >= n.z) ? p.zy : (n.y >= n.z ? p.xz : p.xy);
    vUv = uv * iExtra.xy;
    vColor = iColor;
    vEmission = iEmission;
    gl_Position = uViewProj * world;
}
)";

// Depth only: fills the depth buffer first, so the lit pass shades each pixel once.
const char* kDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uViewProj;
invariant gl_Position;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPos, 1.0);
    gl_Position = uViewProj * world;
}
)";

const char* kDepthFragment = R"(#version 300 es
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(0.0); }
)";

// Built per number of point and spot lights (POINTS, SPOTS; 8 at most together) and with or
// without a texture (TEXTURED): a draw is shaded with exactly the lights its batch lists, in
// loops of fixed length that index plain uniforms, and only spots pay for a cone. A software
// rasterizer pays dearly for a loop whose length or whose light indices vary from pixel to
// pixel, and runs every branch for every pixel.
const char* kWorldFragment = R"(#version 300 es
precision highp float;
precision highp sampler3D;
uniform vec3 uCameraPos;
#define LIGHTS (POINTS + SPOTS)
#if LIGHTS > 0
// The points first, then the spots.
uniform vec4 uLightPosRange[LIGHTS];  // xyz position, w 1 / range^2
uniform vec3 uLightColor[LIGHTS];     // linear colour times intensity
#endif
#if SPOTS > 0
// The cone as a line in the cosine: clamp(dot(L, xyz) * w + bias), xyz the spot's reversed
// direction.
uniform vec4 uSpotCone[SPOTS];
uniform float uSpotBias[SPOTS];
#endif
uniform vec3 uAmbient;
uniform float uBounce;
uniform float uOcclusion;
uniform sampler3D uVolume;
uniform vec3 uVolumeOrigin;
uniform vec3 uVolumeInvExtent;
uniform float uVolumeCell;
uniform sampler2D uAlbedo;
uniform vec3 uFogColor;   // display space: the camera's background
uniform float uFogDensity;
uniform float uExposure;
uniform float uKeep;      // 1 minus the cutscene fade
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
flat in vec4 vColor;
flat in vec4 vEmission;
out vec4 fragColor;

vec3 toLinear(vec3 c) { return c * c * (c * 0.3 + 0.7) ; }

// exp(-y) for y >= 0 as (1 + y / 8)^-8: three squarings and a division instead of software
// GL's long exp. Exact to 0.001 up to y = 0.1, where the picture is dark, and within 0.035
// everywhere.
vec3 expNeg(vec3 y) {
    vec3 a = 1.0 + y * 0.125;
    a *= a;
    a *= a;
    return 1.0 / (a * a);
}

// Shading terms shared by every lamp of the pixel. The highlight is the squared falloff
// max(1 - k (1 - R.L), 0)^2 times the specular strength s, folded into one multiply-add:
// (gLobeBias + gLobeScale R.L)^2 with both scaled by sqrt(s).
vec3 gN, gR, gAlbedo;
float gLobeBias, gLobeScale;

#if LIGHTS > 0
// Lamp i's light on this pixel, `L` towards it and `d2` its squared distance, times `cone`.
// No branches: past its range a lamp's window is 0, so one listed for a mesh it misses adds
// nothing. The falloff is window(d / range)^2 / (1 + d^2): inverse square, softened near
// the lamp.
vec3 lamp(int i, vec3 L, float d2, float cone) {
    float ndl = max(dot(gN, L), 0.0);
    float x2 = d2 * uLightPosRange[i].w;  // (d / range)^2
    float w = max(1.0 - x2 * x2, 0.0);
    float f = w * w / (1.0 + d2) * cone * ndl;
    // No exp or pow for the highlight: software GL pays dearly for them per light and pixel.
    float lobe = max(gLobeBias + gLobeScale * dot(gR, L), 0.0);
    return uLightColor[i] * f * (gAlbedo + vec3(lobe * lobe));
}
#endif

void main() {
    vec3 N = normalize(vNormal);
    if (!gl_FrontFacing) N = -N;
    vec3 toEye = uCameraPos - vWorldPos;
    float eyeDistance = length(toEye);
    vec3 V = toEye / max(eyeDistance, 1e-4);
#ifdef TEXTURED
    vec4 tex = texture(uAlbedo, vUv);
#else
    const vec4 tex = vec4(1.0);  // most of the building is plain paint: no fetch to pay for
#endif
    vec3 albedo = toLinear(vColor.rgb * tex.rgb);
    float roughness = vEmission.a;
    float shininess = mix(96.0, 6.0, roughness);
    float specular = (1.0 - roughness) * 0.6;

    vec3 lit = vec3(0.0);
    gN = N;
    gR = reflect(-V, N);  // the mirror direction of the view, for the highlight
    gAlbedo = albedo;
    float k = shininess * 0.0625, root = sqrt(specular);
    gLobeBias = (1.0 - k) * root;
    gLobeScale = k * root;
#if POINTS > 0
    for (int i = 0; i < POINTS; ++i) {
        vec3 L = uLightPosRange[i].xyz - vWorldPos;
        float d2 = dot(L, L);
        lit += lamp(i, L * inversesqrt(max(d2, 1e-8)), d2, 1.0);
    }
#endif
#if SPOTS > 0
    for (int k = 0; k < SPOTS; ++k) {
        int i = POINTS + k;
        vec3 L = uLightPosRange[i].xyz - vWorldPos;
        float d2 = dot(L, L);
        L *= inversesqrt(max(d2, 1e-8));
        float cone = clamp(dot(L, uSpotCone[k].xyz) * uSpotCone[k].w + uSpotBias[k], 0.0, 1.0);
        lit += lamp(i, L, d2, cone * cone);
    }
#endif

    // The baked ambient term, sampled just off the surface.
    vec3 q = (vWorldPos + N * uVolumeCell * 0.6 - uVolumeOrigin) * uVolumeInvExtent;
    vec4 baked = texture(uVolume, q);
    float openness = clamp(baked.a * 1.25, 0.0, 1.0);
    float ao = mix(1.0, openness * openness, uOcclusion);
    vec3 ambient = albedo * (uAmbient * ao + baked.rgb * uBounce * mix(1.0, ao, 0.5));

    vec3 color = lit + ambient + vEmission.rgb;
    color = vec3(1.0) - expNeg(color * uExposure);
    color = sqrt(color);  // close to gamma 2.2 in the dark range that matters here

    float fogDepth = uFogDensity * eyeDistance;
    float fog = 1.0 - expNeg(vec3(fogDepth * fogDepth)).x;
    color = mix(color, uFogColor, fog);
    // A little noise keeps the dark gradients from banding.
    float n = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    color += (n - 0.5) / 255.0;
    fragColor = vec4(color * uKeep, vColor.a * tex.a);
}
)";

// The outline shell: the mesh grown by a few pixels on screen along its smooth normals.
const char* kOutlineVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec3 aOutlineDir;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 9) in vec4 iExtra;
uniform mat4 uViewProj;
uniform vec2 uViewport;
uniform float uWidthScale;  // pixels per width unit: screen height / 720 times the shell's share
out vec4 vColor;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPos, 1.0);
    vec4 clip = uViewProj * world;
    vec3 dir = normalize(mat3(model) * aOutlineDir);
    vec4 ahead = uViewProj * vec4(world.xyz + dir * 0.01, 1.0);
    if (clip.w > 0.0 && ahead.w > 0.0) {
        vec2 screen = (ahead.xy / ahead.w - clip.xy / clip.w) * uViewport;
        if (dot(screen, screen) > 1e-10)
            clip.xy += normalize(screen) * (iExtra.x * uWidthScale * 2.0) / uViewport * clip.w;
    }
    clip.z -= 0.002 * clip.w;  // stays in front of the surface the item rests on
    vColor = iColor;
    gl_Position = clip;
}
)";

const char* kOutlineFragment = R"(#version 300 es
precision mediump float;
uniform float uAlpha;
uniform float uKeep;  // 1 minus the cutscene fade
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb * uKeep, vColor.a * uAlpha); }
)";

// The 3D view up to the window's size: one triangle over the screen, sampled smoothly at its
// only level (an explicit level spares software GL the derivatives).
const char* kUpscaleVertex = R"(#version 300 es
out vec2 vUv;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kUpscaleFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uScene;
in vec2 vUv;
out vec4 fragColor;
void main() { fragColor = textureLod(uScene, vUv, 0.0); }
)";

// World text: the glyphs of every text in the pass in one buffer and one draw, each text's colour
// shaded on the CPU at its place (a text is a few centimetres across: its lamps, ambient and fog
// hardly change over it), so a pixel costs one fetch and nothing else.
const char* kTextVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
flat out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kTextFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uAtlas;
in vec2 vUv;
flat in vec4 vColor;
out vec4 fragColor;
void main() {
    // A little sharper than the mip level the distance asks for, and the coverage steepened:
    // thin strokes far away (or in a software renderer's small view) stay solid, not grey.
    float coverage = texture(uAtlas, vUv, -0.5).r;
    fragColor = vec4(vColor.rgb, vColor.a * min(coverage * 1.6, 1.0));
}
)";

// The world text's atlas: glyphs this tall in pixels, mipmapped, sharp up to about this size on
// screen (a dialer's word from half a metre at 720p).
constexpr int kWorldTextPixels = 64;

struct TextVertex {
    float x, y, z, u, v;
    float r, g, b, a;
};

// Boxes, planes, cylinders and prisms: the walls, floors and furniture that hide most of the view,
// at few vertices each. Spheres and capsules are small props of many vertices; on a software
// pipeline their vertices cost more than the overdraw a depth pre-pass would save, so they
// write their depth in the lit pass.
bool InDepthPrePass(MeshShape mesh) {
    return mesh == MeshShape::Box || mesh == MeshShape::Plane || mesh == MeshShape::Cylinder ||
           mesh == MeshShape::HexPrism;
}

void FillInstance(GpuInstance& g, const Matrix4& model, const Color& c, Vector3 e, float rough,
                  Vector2 extra) {
    std::memcpy(g.model, &model[0][0], sizeof g.model);
    g.color[0] = c.r, g.color[1] = c.g, g.color[2] = c.b, g.color[3] = c.a;
    g.emission[0] = e.x, g.emission[1] = e.y, g.emission[2] = e.z, g.emission[3] = rough;
    g.extra[0] = extra.x, g.extra[1] = extra.y;
    g.extra[2] = g.extra[3] = 0;
}

}  // namespace

struct GlRenderer::Impl {
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    struct WorldUniforms {
        GLint viewProj, cameraPos, lightPosRange, lightColor, spotCone, spotBias, ambient, bounce,
            occlusion, volume, volumeOrigin, volumeInvExtent, volumeCell, albedo, fogColor,
            fogDensity, exposure, keep;
    };
    // Where each pass's instances start in the frame's instance buffer.
    struct PassRanges {
        uint32_t meshes = 0, outlines = 0;
    };

    std::string assetsDir;
    std::unique_ptr<gl::TextureCache> textures;
    gl::UiRenderer ui;
    gl::DrawCounter draws;
    std::array<Mesh, kMeshShapeCount> meshes;
    // The lit program per texturing and number of point and spot lights, built when a batch
    // first needs it.
    struct WorldProgram {
        GLuint id = 0;
        bool failed = false;  // did not build; reported once
        WorldUniforms u{};
        uint64_t stamp = 0;  // the uniform values it holds: FrameValues::stamp when last set
    };
    static constexpr size_t kLightCounts = kMaxViewLights + 1;
    std::array<WorldProgram, 2 * kLightCounts * kLightCounts> worldPrograms;
    // The program for this texturing and these numbers of lights; nullptr if it does not build.
    WorldProgram* WorldProgramFor(bool textured, int points, int spots,
                                  std::string* error = nullptr);
    // What every lit draw of a pass shares, set on each program when first used in the pass.
    struct FrameValues {
        uint64_t stamp = 0;
        Matrix4 viewProj{1.0f};
        Vector3 cameraPos{0}, volumeOrigin{0}, volumeInvExtent{1}, fogColor{0};
        Vector3 ambient{0};
        float volumeCell = 0, fogDensity = 0, keep = 1, bounce = 0, occlusion = 0, exposure = 1;
        // The view's lights in the shader's form, by their index in RenderScene::lights().
        std::array<Vector4, kMaxViewLights> posRange{}, spot{};
        std::array<Vector3, kMaxViewLights> color{};
        std::array<float, kMaxViewLights> coneBias{};
        std::array<bool, kMaxViewLights> isSpot{};
    } frame;
    GLuint outlineProgram = 0, depthProgram = 0, upscaleProgram = 0, upscaleVao = 0;
    GLuint textProgram = 0, textVao = 0, textVbo = 0;
    GLint tuViewProj = -1;
    size_t textCapacity = 0;  // vertices in textVbo
    std::vector<TextVertex> textVertices;
    TextLayout textLayout;
    TextWarnings textWarnings;
    GLint duViewProj = -1;
    GLint ouViewProj = -1, ouViewport = -1, ouWidthScale = -1, ouAlpha = -1, ouKeep = -1;
    GLuint instanceBuffer = 0;
    GLsizeiptr instanceCapacity = 0;
    GLuint volumeTexture = 0;
    AmbientVolume volume;
    std::vector<StaticSolid> bakeSolids;
    std::vector<RenderLight> bakeLights;
    RenderScene scene;
    std::vector<GpuInstance> gpu;
    RenderStats stats;
    // The 3D view's own framebuffer while it renders below the window's size.
    GLuint sceneFbo = 0, sceneColor = 0, sceneDepth = 0;
    int sceneWidth = 0, sceneHeight = 0;
    bool softwareRenderer = false;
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
    void BuildMesh(MeshShape shape);
    void Bake(World& world);
    void UploadVolume();
    void UploadInstances();
    void BindInstances(const Mesh& mesh, uint32_t first);
    void DrawPass(const RenderPass& pass, const PassRanges& ranges, const Matrix4& viewProj);
    void DrawOutlines(const RenderPass& pass, uint32_t first, const Matrix4& viewProj);
    void DrawTexts(const RenderPass& pass, const Matrix4& viewProj);
    // A text's colour as the lit pass would shade a matt surface facing its way at its place.
    Vector4 ShadeText(const TextInstance& text) const;
    // Binds the lit program for a batch and gives it the pass's values and the batch's lights.
    // false if its program does not build: the batch is not drawn.
    bool UseWorldProgram(const RenderBatch& batch);
    void Render(World& world, int w, int h, const RenderSettings& settings);
    bool BindSceneTarget(int w, int h);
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

bool GlRenderer::Impl::BindSceneTarget(int w, int h) {
    if (!sceneFbo) {
        glGenFramebuffers(1, &sceneFbo);
        glGenTextures(1, &sceneColor);
        glGenRenderbuffers(1, &sceneDepth);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    if (w != sceneWidth || h != sceneHeight) {
        // A texture of one level is immutable: a new size needs a new one.
        glDeleteTextures(1, &sceneColor);
        glGenTextures(1, &sceneColor);
        glBindTexture(GL_TEXTURE_2D, sceneColor);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, w, h);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  sceneDepth);
        sceneWidth = w;
        sceneHeight = h;
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }
    return true;
}

GlRenderer::Impl::~Impl() {
    for (Mesh& m : meshes) {
        if (m.vao) glDeleteVertexArrays(1, &m.vao);
        if (m.vbo) glDeleteBuffers(1, &m.vbo);
        if (m.ibo) glDeleteBuffers(1, &m.ibo);
    }
    if (instanceBuffer) glDeleteBuffers(1, &instanceBuffer);
    if (volumeTexture) glDeleteTextures(1, &volumeTexture);
    for (WorldProgram& p : worldPrograms)
        if (p.id) glDeleteProgram(p.id);
    if (outlineProgram) glDeleteProgram(outlineProgram);
    if (depthProgram) glDeleteProgram(depthProgram);
    if (textProgram) glDeleteProgram(textProgram);
    if (textVao) glDeleteVertexArrays(1, &textVao);
    if (textVbo) glDeleteBuffers(1, &textVbo);
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneColor) glDeleteTextures(1, &sceneColor);
    if (upscaleProgram) glDeleteProgram(upscaleProgram);
    if (upscaleVao) glDeleteVertexArrays(1, &upscaleVao);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
}

bool GlRenderer::Impl::Init(const std::string& assets, const std::string& fontPath,
                            std::string& error) {
    assetsDir = assets;
    textures = std::make_unique<gl::TextureCache>(assets);
    // The plainest two now, so that a fault in the shader stops the start.
    for (bool textured : {false, true})
        if (!WorldProgramFor(textured, 0, 0, &error)) return false;
    outlineProgram = gl::BuildProgram(kOutlineVertex, kOutlineFragment, error);
    if (!outlineProgram) return false;
    depthProgram = gl::BuildProgram(kDepthVertex, kDepthFragment, error);
    if (!depthProgram) return false;
    duViewProj = glGetUniformLocation(depthProgram, "uViewProj");
    textProgram = gl::BuildProgram(kTextVertex, kTextFragment, error);
    if (!textProgram) return false;
    tuViewProj = glGetUniformLocation(textProgram, "uViewProj");
    glUseProgram(textProgram);
    glUniform1i(glGetUniformLocation(textProgram, "uAtlas"), 1);
    glGenVertexArrays(1, &textVao);
    glGenBuffers(1, &textVbo);
    glBindVertexArray(textVao);
    glBindBuffer(GL_ARRAY_BUFFER, textVbo);
    const GLsizei textStride = sizeof(TextVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, textStride, (void*)offsetof(TextVertex, x));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, textStride, (void*)offsetof(TextVertex, u));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, textStride, (void*)offsetof(TextVertex, r));
    glBindVertexArray(0);
    upscaleProgram = gl::BuildProgram(kUpscaleVertex, kUpscaleFragment, error);
    if (!upscaleProgram) return false;
    glUseProgram(upscaleProgram);
    glUniform1i(glGetUniformLocation(upscaleProgram, "uScene"), 2);
    glGenVertexArrays(1, &upscaleVao);
    if (!ui.Init(*textures, fontPath.empty() ? assets + "/" + kDefaultFont : fontPath, error))
        return false;

    ouViewProj = glGetUniformLocation(outlineProgram, "uViewProj");
    ouViewport = glGetUniformLocation(outlineProgram, "uViewport");
    ouWidthScale = glGetUniformLocation(outlineProgram, "uWidthScale");
    ouAlpha = glGetUniformLocation(outlineProgram, "uAlpha");
    ouKeep = glGetUniformLocation(outlineProgram, "uKeep");

    glGenBuffers(1, &instanceBuffer);
    for (int s = 0; s < kMeshShapeCount; ++s) BuildMesh(static_cast<MeshShape>(s));
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string rendererName = name ? name : "";
    softwareRenderer = rendererName.find("llvmpipe") != std::string::npos ||
                       rendererName.find("softpipe") != std::string::npos ||
                       rendererName.find("SwiftShader") != std::string::npos;
    if (softwareRenderer && gl::HasExtension("GL_OES_texture_float_linear"))
        volumeFormat = GL_RGBA32F;
    glGenTextures(1, &volumeTexture);
    UploadVolume();  // neutral until the first bake
    return true;
}

void GlRenderer::Impl::BuildMesh(MeshShape shape) {
    PrimitiveMesh data = BuildPrimitiveMesh(shape);
    Mesh& m = meshes[static_cast<size_t>(shape)];
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    const GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(MeshVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(MeshVertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride,
                          (void*)offsetof(MeshVertex, outlineDirection));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint16_t)),
                 data.indices.data(), GL_STATIC_DRAW);
    for (GLuint a = 3; a <= 9; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    m.indexCount = GLsizei(data.indices.size());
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

void GlRenderer::Impl::UploadInstances() {
    gpu.clear();
    auto add = [&](const RenderPass& pass) {
        for (const RenderInstance& i : pass.instances) {
            gpu.emplace_back();
            FillInstance(gpu.back(), i.model, i.color, i.emission, i.roughness, i.textureScale);
        }
        for (const OutlineInstance& o : pass.outlines) {
            gpu.emplace_back();
            FillInstance(gpu.back(), o.model, o.color, {0, 0, 0}, 1, {o.width, 0});
        }
    };
    add(scene.world());
    add(scene.held());
    GLsizeiptr bytes = GLsizeiptr(gpu.size() * sizeof(GpuInstance));
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    if (bytes > instanceCapacity) {
        instanceCapacity = std::max<GLsizeiptr>(bytes, 64 * sizeof(GpuInstance)) * 2;
        glBufferData(GL_ARRAY_BUFFER, instanceCapacity, nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, gpu.data());
}

void GlRenderer::Impl::BindInstances(const Mesh& mesh, uint32_t first) {
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const GLsizei stride = sizeof(GpuInstance);
    const size_t base = size_t(first) * sizeof(GpuInstance);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride,
                              (void*)(base + offsetof(GpuInstance, model) + c * 16));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                          (void*)(base + offsetof(GpuInstance, color)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride,
                          (void*)(base + offsetof(GpuInstance, emission)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride,
                          (void*)(base + offsetof(GpuInstance, extra)));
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
        for (next = i; next < pass.batches.size() && !pass.batches[next].transparent &&
                       pass.batches[next].mesh == b.mesh;)
            count += pass.batches[next++].count;
        if (count == 0) {
            next = i + 1;  // a blended batch
            continue;
        }
        if (!InDepthPrePass(b.mesh)) continue;
        if (b.mesh == MeshShape::Plane) glDisable(GL_CULL_FACE);
        const Mesh& mesh = meshes[static_cast<size_t>(b.mesh)];
        BindInstances(mesh, ranges.meshes + b.first);
        draws.Elements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, GLsizei(count));
        if (b.mesh == MeshShape::Plane) glEnable(GL_CULL_FACE);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (timedPass == RenderPassId::Depth) Lap(RenderPassId::Lit);
    Kick();

    frame.viewProj = viewProj;
    ++frame.stamp;
    glDepthFunc(GL_LEQUAL);
    for (size_t i = 0; i < pass.batches.size(); ++i) {
        const RenderBatch& b = pass.batches[i];
        // Halfway, the first half goes to the rasterizer while the second is set up.
        if (i == pass.batches.size() / 2) Kick();
        if (!UseWorldProgram(b)) continue;
        // The depth is there already for most; glass does not write it.
        glDepthMask(!b.transparent && !InDepthPrePass(b.mesh) ? GL_TRUE : GL_FALSE);
        if (b.transparent) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        // A plane is seen from both sides (a sheet of paper, a poster).
        if (b.mesh == MeshShape::Plane) glDisable(GL_CULL_FACE);
        if (b.texture >= 0) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, textures->Get(scene.textures()[b.texture]));
        }
        const Mesh& mesh = meshes[static_cast<size_t>(b.mesh)];
        BindInstances(mesh, ranges.meshes + b.first);
        draws.Elements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, GLsizei(b.count));
        if (b.mesh == MeshShape::Plane) glEnable(GL_CULL_FACE);
        if (b.transparent) glDisable(GL_BLEND);
    }
    glDepthMask(GL_TRUE);
    stats.batches += int(pass.batches.size());
    stats.instances += int(pass.instances.size());
    if (!pass.texts.empty()) DrawTexts(pass, viewProj);
    if (timedPass == RenderPassId::Lit) Lap(RenderPassId::Outlines);
    if (!pass.outlines.empty()) DrawOutlines(pass, ranges.outlines, viewProj);
}

Vector4 GlRenderer::Impl::ShadeText(const TextInstance& t) const {
    // The lit shader's terms without the highlight: the lamps that reach the text, the baked
    // ambient sampled just off the surface, the tone map, the gamma and the fog. The face's
    // normal comes from the plane the letters lie in, whatever the object's depth scale.
    const Vector3 p(t.model[3]);
    Vector3 n = glm::cross(Vector3(t.model[0]), Vector3(t.model[1]));
    n = glm::dot(n, n) > 1e-12f ? glm::normalize(n) : Vector3(0, 0, 1);
    const Color& c = t.text->color;
    auto toLinear = [](float v) { return v * v * (v * 0.3f + 0.7f); };
    const Vector3 albedo{toLinear(c.r), toLinear(c.g), toLinear(c.b)};
    Vector3 light(0);
    const auto& lights = scene.lights();
    for (size_t i = 0; i < lights.size() && i < size_t(kMaxViewLights); ++i) {
        if (!(t.lightMask & (1u << i))) continue;
        const Vector3 toLight = lights[i].position - p;
        const float d = glm::length(toLight);
        const float ndl = d > 0 ? std::max(glm::dot(n, toLight / d), 0.0f) : 1.0f;
        light += LightArriving(lights[i], p) * ndl;
    }
    const Vector4 baked = volume.CellAt(p + n * (volume.empty() ? 0.0f : volume.cellSize * 0.6f));
    const float open = std::clamp(baked.w * 1.25f, 0.0f, 1.0f);
    const float ao = 1 + (open * open - 1) * frame.occlusion;
    const Vector3 ambient =
        frame.ambient * ao + Vector3(baked) * frame.bounce * (1 + (ao - 1) * 0.5f);
    Vector3 colour = albedo * (light + ambient);
    colour = glm::sqrt(Vector3(1) - glm::exp(-colour * frame.exposure));
    const float fogDepth = frame.fogDensity * glm::length(p - frame.cameraPos);
    const float fog = 1 - std::exp(-fogDepth * fogDepth);
    colour = glm::mix(colour, frame.fogColor, fog) * frame.keep;
    return {colour, c.a};
}

void GlRenderer::Impl::DrawTexts(const RenderPass& pass, const Matrix4& viewProj) {
    if (!ui.hasFont()) return;
    const gl::Font::Atlas& atlas = ui.font().AtlasFor(kWorldTextPixels, true);
    textVertices.clear();
    for (const TextInstance& t : pass.texts) {
        textWarnings.Check("world text", t.text->gameObject().name(), t.text->text);
        textLayout.Lay(ui.font().face(), atlas, *t.text);
        if (textLayout.quads().empty()) continue;
        const Vector4 c = ShadeText(t);
        auto corner = [&](float x, float y, float u, float v) {
            const Vector3 w = Vector3(t.model * Vector4(x, y, 0, 1));
            return TextVertex{w.x, w.y, w.z, u, v, c.x, c.y, c.z, c.w};
        };
        for (const GlyphQuad& q : textLayout.quads()) {
            // Counter-clockwise seen from the text's +Z, the side it is read from.
            TextVertex a = corner(q.x0, q.y0, q.s0, q.t0), b = corner(q.x1, q.y0, q.s1, q.t0),
                       d = corner(q.x1, q.y1, q.s1, q.t1), e = corner(q.x0, q.y1, q.s0, q.t1);
            textVertices.insert(textVertices.end(), {a, b, d, a, d, e});
        }
    }
    if (textVertices.empty()) return;
    glBindVertexArray(textVao);
    glBindBuffer(GL_ARRAY_BUFFER, textVbo);
    const GLsizeiptr bytes = GLsizeiptr(textVertices.size() * sizeof(TextVertex));
    if (textVertices.size() > textCapacity) {
        textCapacity = std::max<size_t>(textVertices.size() * 2, 1536);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(textCapacity * sizeof(TextVertex)), nullptr,
                     GL_STREAM_DRAW);
    } else {
        // A fresh store: on a GPU the held pass's draw may still read the world pass's.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(textCapacity * sizeof(TextVertex)), nullptr,
                     GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, textVertices.data());
    glUseProgram(textProgram);
    glUniformMatrix4fv(tuViewProj, 1, GL_FALSE, &viewProj[0][0]);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, atlas.texture);
    glActiveTexture(GL_TEXTURE0);
    // Tested against the depth, never written: letters lie on a surface and hide nothing. Seen
    // from behind, a text is not drawn at all.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -2);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    draws.Arrays(GL_TRIANGLES, 0, GLsizei(textVertices.size()));
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    stats.texts += int(pass.texts.size());
}

GlRenderer::Impl::WorldProgram* GlRenderer::Impl::WorldProgramFor(bool textured, int points,
                                                                  int spots, std::string* error) {
    WorldProgram& p =
        worldPrograms[(size_t(textured) * kLightCounts + size_t(points)) * kLightCounts +
                      size_t(spots)];
    if (p.id) return &p;
    if (p.failed) return nullptr;
    std::string fragment = kWorldFragment;
    std::string defines = "#define POINTS " + std::to_string(points) + "\n#define SPOTS " +
                          std::to_string(spots) + "\n";
    if (textured) defines += "#define TEXTURED\n";
    fragment.insert(fragment.find('\n') + 1, defines);
    std::string why;
    p.id = gl::BuildProgram(kWorldVertex, fragment.c_str(), why);
    if (!p.id) {
        p.failed = true;
        why = "lit shader (" + std::to_string(points) + " points, " + std::to_string(spots) +
              " spots" + (textured ? ", textured" : "") + "): " + why;
        Log::Error(why);
        if (error) *error = why;
        return nullptr;
    }
    auto u = [&](const char* name) { return glGetUniformLocation(p.id, name); };
    p.u = {u("uViewProj"),   u("uCameraPos"), u("uLightPosRange"), u("uLightColor"),
           u("uSpotCone"),   u("uSpotBias"),  u("uAmbient"),       u("uBounce"),
           u("uOcclusion"),  u("uVolume"),    u("uVolumeOrigin"),  u("uVolumeInvExtent"),
           u("uVolumeCell"), u("uAlbedo"),    u("uFogColor"),      u("uFogDensity"),
           u("uExposure"),   u("uKeep")};
    return &p;
}

bool GlRenderer::Impl::UseWorldProgram(const RenderBatch& b) {
    // The batch's lights, points first, then spots.
    std::array<int, kMaxViewLights> lights{};
    int points = 0, n = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < kMaxViewLights; ++i)
            if ((b.lightMask & (1u << i)) && frame.isSpot[size_t(i)] == (pass == 1)) {
                lights[size_t(n++)] = i;
                if (pass == 0) ++points;
            }
    WorldProgram* program = WorldProgramFor(b.texture >= 0, points, n - points);
    if (!program) return false;
    WorldProgram& p = *program;
    glUseProgram(p.id);
    if (p.stamp != frame.stamp) {
        const FrameValues& f = frame;
        glUniformMatrix4fv(p.u.viewProj, 1, GL_FALSE, &f.viewProj[0][0]);
        glUniform3fv(p.u.cameraPos, 1, &f.cameraPos[0]);
        glUniform3fv(p.u.ambient, 1, &f.ambient[0]);
        glUniform1f(p.u.bounce, f.bounce);
        glUniform1f(p.u.occlusion, f.occlusion);
        glUniform1i(p.u.volume, 0);
        glUniform1i(p.u.albedo, 1);
        glUniform3fv(p.u.volumeOrigin, 1, &f.volumeOrigin[0]);
        glUniform3fv(p.u.volumeInvExtent, 1, &f.volumeInvExtent[0]);
        glUniform1f(p.u.volumeCell, f.volumeCell);
        glUniform3fv(p.u.fogColor, 1, &f.fogColor[0]);
        glUniform1f(p.u.fogDensity, f.fogDensity);
        glUniform1f(p.u.exposure, f.exposure);
        glUniform1f(p.u.keep, f.keep);
        p.stamp = f.stamp;
    }
    if (n == 0) return true;
    std::array<Vector4, kMaxViewLights> posRange, cone;
    std::array<Vector3, kMaxViewLights> color;
    std::array<float, kMaxViewLights> bias;
    for (int k = 0; k < n; ++k) {
        const size_t i = size_t(lights[size_t(k)]);
        posRange[size_t(k)] = frame.posRange[i];
        color[size_t(k)] = frame.color[i];
        if (k >= points) {
            cone[size_t(k - points)] = frame.spot[i];
            bias[size_t(k - points)] = frame.coneBias[i];
        }
    }
    glUniform4fv(p.u.lightPosRange, n, &posRange[0][0]);
    glUniform3fv(p.u.lightColor, n, &color[0][0]);
    if (n > points) {
        glUniform4fv(p.u.spotCone, n - points, &cone[0][0]);
        glUniform1fv(p.u.spotBias, n - points, bias.data());
    }
    return true;
}

void GlRenderer::Impl::DrawOutlines(const RenderPass& pass, uint32_t first,
                                    const Matrix4& viewProj) {
    // 1: the outlined meshes mark the stencil where they cover the screen.
    // 2: the shells, grown on screen, draw only outside that mark: an edge and a soft glow.
    glUseProgram(outlineProgram);
    glUniformMatrix4fv(ouViewProj, 1, GL_FALSE, &viewProj[0][0]);
    glUniform2f(ouViewport, float(width), float(height));
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glUniform1f(ouWidthScale, 0);
    glUniform1f(ouAlpha, 1);
    auto drawAll = [&] {
        for (size_t i = 0; i < pass.outlines.size(); ++i) {
            const Mesh& mesh = meshes[static_cast<size_t>(pass.outlines[i].mesh)];
            BindInstances(mesh, first + uint32_t(i));
            draws.Elements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, 1);
        }
    };
    drawAll();

    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);  // the grown back faces cover the silhouette once
    glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);  // glow adds light
    const float px = float(height) / 720.0f;
    glUniform1f(ouWidthScale, px * 2.4f);
    glUniform1f(ouAlpha, 0.22f);
    drawAll();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUniform1f(ouWidthScale, px);
    glUniform1f(ouAlpha, 0.95f);
    drawAll();

    glDisable(GL_BLEND);
    glCullFace(GL_BACK);
    glDepthMask(GL_TRUE);
    glDisable(GL_STENCIL_TEST);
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
    // The cutscene fade darkens the 3D view in its own shaders (and its clear colour), so it
    // costs no full-screen pass; under a full fade the view is not drawn at all.
    float fade = 0;
    if (auto* cutscenes = world.FindFacility<CutsceneSystem>())
        fade = std::clamp(cutscenes->screenFade(), 0.0f, 1.0f);
    const float keep = 1 - fade;
    float scale = settings.renderScale > 0 ? std::min(settings.renderScale, 1.0f)
                  : softwareRenderer       ? SoftwareRenderScale(windowWidth, windowHeight)
                                           : 1.0f;
    width = std::max(int(std::lround(windowWidth * scale)), 1);
    height = std::max(int(std::lround(windowHeight * scale)), 1);
    const float chosenScale = float(width) / float(windowWidth);
    bool offscreen = keep > 0 && (width != windowWidth || height != windowHeight) &&
                     BindSceneTarget(width, height);
    if (!offscreen) {
        width = windowWidth;
        height = windowHeight;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    stats.renderScale = keep > 0 ? float(width) / float(windowWidth) : chosenScale;
    draws.calls = 0;
    stats.instances = stats.batches = stats.texts = 0;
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

    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(view.background.r * keep, view.background.g * keep, view.background.b * keep, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    if (view.hasCamera && keep > 0) {
        UploadInstances();
        Matrix4 viewProj = view.projection * view.view;
        const auto& lights = scene.lights();
        for (size_t i = 0; i < lights.size() && i < size_t(kMaxViewLights); ++i) {
            const RenderLight& l = lights[i];
            frame.posRange[i] = Vector4(l.position, 1.0f / (l.range * l.range));
            frame.color[i] = l.color;
            // Full inside the inner cone, none outside the outer one, linear in the cosine.
            float scale = l.spot ? 1.0f / std::max(l.cosInner - l.cosOuter, 1e-4f) : 0.0f;
            frame.spot[i] = Vector4(-l.direction, scale);
            frame.coneBias[i] = l.spot ? -l.cosOuter * scale : 1.0f;
            frame.isSpot[i] = l.spot;
        }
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
        frame.keep = keep;
        glUseProgram(outlineProgram);
        glUniform1f(ouKeep, keep);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_3D, volumeTexture);
        Lap(RenderPassId::Depth);

        const RenderPass& worldPass = scene.world();
        const RenderPass& heldPass = scene.held();
        PassRanges worldRanges{0, uint32_t(worldPass.instances.size())};
        uint32_t heldStart = worldRanges.outlines + uint32_t(worldPass.outlines.size());
        PassRanges heldRanges{heldStart, heldStart + uint32_t(heldPass.instances.size())};
        DrawPass(worldPass, worldRanges, viewProj);
        Lap(RenderPassId::Held);
        if (!heldPass.instances.empty()) {
            // The held item never clips into the wall in front of the player.
            glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            frame.fogDensity = 0;
            DrawPass(heldPass, heldRanges, viewProj);
        }
        glBindVertexArray(0);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    Lap(RenderPassId::Upscale);
    if (offscreen) {
        // Up to the window's size, smoothly; the UI then draws sharp over it. One triangle
        // over the screen costs software GL a tenth less than a blit, which draws through a
        // heavier shader of its own.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, windowWidth, windowHeight);
        glUseProgram(upscaleProgram);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, sceneColor);
        glBindVertexArray(upscaleVao);
        draws.Arrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glBindTexture(GL_TEXTURE_2D, 0);  // not bound while the next frame draws into it
        glActiveTexture(GL_TEXTURE0);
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
        ui.DrawCaptions(*captions);
    ui.End();
    Lap(RenderPassId::Count);

    stats.drawCalls = draws.calls;
    stats.lights = int(scene.lights().size());
    stats.lightCandidates = scene.lightCandidates();
}

// ---------------------------------------------------------------------------------------------
const char* RenderPassName(RenderPassId pass) {
    static const char* const names[] = {"setup", "depth",   "lit",      "outlines",
                                        "held",  "upscale", "canvases", "touch_controls"};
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
