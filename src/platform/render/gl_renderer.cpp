#include "platform/render/gl_renderer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>

#include <stb_image_write.h>

#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/cutscene/cutscene_system.h"
#include "platform/render/ambient_volume.h"
#include "platform/render/gl_common.h"
#include "platform/render/gl_ui_renderer.h"
#include "platform/render/lightmapper.h"
#include "platform/render/primitive_mesh.h"
#include "platform/render/render_scene.h"
#include "platform/ui/touch_controls.h"

namespace engine {
namespace {

constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Per-instance data, the layout the vertex shaders read at locations 3..9.
struct GpuInstance {
    float model[16];
    float color[4];
    float emission[4];  // rgb glow, a roughness
    // Mesh pass: xy texture repeats per metre, z how many lights touch it, w their indices
    // (3 bits each; at most 2^24, exact in a float). Outline pass: x the width.
    float extra[4];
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
out vec4 vColor;
out vec4 vEmission;
flat out ivec2 vLights;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vLights = ivec2(iExtra.zw + 0.5);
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

const char* kWorldFragment = R"(#version 300 es
precision highp float;
precision highp sampler3D;
const int kMaxLights = 8;
uniform vec3 uCameraPos;
uniform vec4 uLightPosRange[kMaxLights];  // xyz position, w range
uniform vec3 uLightColor[kMaxLights];     // linear colour times intensity
uniform vec4 uLightSpot[kMaxLights];      // xyz direction, w cos of the outer cone (-2: point)
uniform float uLightInner[kMaxLights];    // cos of the inner cone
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
in vec4 vColor;
in vec4 vEmission;
flat in ivec2 vLights;  // x how many lights touch this mesh, y their indices, 3 bits each
out vec4 fragColor;

vec3 toLinear(vec3 c) { return c * c * (c * 0.3 + 0.7) ; }

float falloff(float d, float range) {
    float x = d / range;
    float w = clamp(1.0 - x * x * x * x, 0.0, 1.0);
    return w * w / (1.0 + d * d);
}

void main() {
    vec3 N = normalize(vNormal);
    if (!gl_FrontFacing) N = -N;
    vec3 toEye = uCameraPos - vWorldPos;
    float eyeDistance = length(toEye);
    vec3 V = toEye / max(eyeDistance, 1e-4);
    vec4 tex = texture(uAlbedo, vUv);
    vec3 albedo = toLinear(vColor.rgb * tex.rgb);
    float roughness = vEmission.a;
    float shininess = mix(96.0, 6.0, roughness);
    float specular = (1.0 - roughness) * 0.6;

    vec3 lit = vec3(0.0);
    // Only the lights that reach this mesh. The count is the same for the whole draw of a
    // mesh, so a software rasterizer leaves the loop for all its pixels at once instead of
    // paying for every lamp of the view on every pixel.
    for (int k = 0; k < kMaxLights; ++k) {
        if (k >= vLights.x) break;
        int i = (vLights.y >> (3 * k)) & 7;
        vec3 L = uLightPosRange[i].xyz - vWorldPos;
        float d2 = dot(L, L);
        float r = uLightPosRange[i].w;
        if (d2 >= r * r) continue;  // out of reach: most lamps, for most pixels
        float d = sqrt(d2);
        L /= max(d, 1e-4);
        float ndl = dot(N, L);
        if (ndl <= 0.0) continue;
        float f = falloff(d, r);
        if (uLightSpot[i].w > -1.5) {
            float c = dot(-L, uLightSpot[i].xyz);
            float cone = clamp((c - uLightSpot[i].w) / max(uLightInner[i] - uLightSpot[i].w, 1e-4), 0.0, 1.0);
            f *= cone * cone;
        }
        // Blinn-Phong lobe as a squared falloff from the mirror direction: no exp or pow, which
        // software GL pays dearly for per light and pixel.
        vec3 H = normalize(L + V);
        float lobe = max(1.0 - shininess * 0.25 * (1.0 - dot(N, H)), 0.0);
        float spec = lobe * lobe * specular * ndl;
        lit += uLightColor[i] * f * (albedo * ndl + vec3(spec));
    }

    // The baked ambient term, sampled just off the surface.
    vec3 q = (vWorldPos + N * uVolumeCell * 0.6 - uVolumeOrigin) * uVolumeInvExtent;
    vec4 baked = texture(uVolume, q);
    float openness = clamp(baked.a * 1.25, 0.0, 1.0);
    float ao = mix(1.0, openness * openness, uOcclusion);
    vec3 ambient = albedo * (uAmbient * ao + baked.rgb * uBounce * mix(1.0, ao, 0.5));

    vec3 color = lit + ambient + vEmission.rgb;
    color = vec3(1.0) - exp(-color * uExposure);
    color = sqrt(color);  // close to gamma 2.2 in the dark range that matters here

    float fogDepth = uFogDensity * eyeDistance;
    float fog = 1.0 - exp(-fogDepth * fogDepth);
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

void FillInstance(GpuInstance& g, const Matrix4& model, const Color& c, Vector3 e, float rough,
                  Vector2 extra, int lightCount = 0, uint32_t lightBits = 0) {
    std::memcpy(g.model, &model[0][0], sizeof g.model);
    g.color[0] = c.r, g.color[1] = c.g, g.color[2] = c.b, g.color[3] = c.a;
    g.emission[0] = e.x, g.emission[1] = e.y, g.emission[2] = e.z, g.emission[3] = rough;
    g.extra[0] = extra.x, g.extra[1] = extra.y;
    g.extra[2] = float(lightCount), g.extra[3] = float(lightBits);
}

}  // namespace

struct GlRenderer::Impl {
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    struct WorldUniforms {
        GLint viewProj, cameraPos, lightPosRange, lightColor, lightSpot, lightInner,
            ambient, bounce, occlusion, volume, volumeOrigin, volumeInvExtent, volumeCell, albedo,
            fogColor, fogDensity, exposure, keep;
    };
    // Where each pass's instances start in the frame's instance buffer.
    struct PassRanges {
        uint32_t meshes = 0, outlines = 0;
    };

    std::string assetsDir;
    std::unique_ptr<gl::TextureCache> textures;
    gl::UiRenderer ui;
    gl::DrawCounter draws;
    std::array<Mesh, 5> meshes;
    GLuint worldProgram = 0, outlineProgram = 0, depthProgram = 0;
    GLint duViewProj = -1;
    WorldUniforms wu{};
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
    void Render(World& world, int w, int h, const RenderSettings& settings);
    bool BindSceneTarget(int w, int h);
};

bool GlRenderer::Impl::BindSceneTarget(int w, int h) {
    if (!sceneFbo) {
        glGenFramebuffers(1, &sceneFbo);
        glGenRenderbuffers(1, &sceneColor);
        glGenRenderbuffers(1, &sceneDepth);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
    if (w != sceneWidth || h != sceneHeight) {
        glBindRenderbuffer(GL_RENDERBUFFER, sceneColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth);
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
    if (worldProgram) glDeleteProgram(worldProgram);
    if (outlineProgram) glDeleteProgram(outlineProgram);
    if (depthProgram) glDeleteProgram(depthProgram);
    if (sceneFbo) glDeleteFramebuffers(1, &sceneFbo);
    if (sceneColor) glDeleteRenderbuffers(1, &sceneColor);
    if (sceneDepth) glDeleteRenderbuffers(1, &sceneDepth);
}

bool GlRenderer::Impl::Init(const std::string& assets, const std::string& fontPath,
                            std::string& error) {
    assetsDir = assets;
    textures = std::make_unique<gl::TextureCache>(assets);
    worldProgram = gl::BuildProgram(kWorldVertex, kWorldFragment, error);
    if (!worldProgram) return false;
    outlineProgram = gl::BuildProgram(kOutlineVertex, kOutlineFragment, error);
    if (!outlineProgram) return false;
    depthProgram = gl::BuildProgram(kDepthVertex, kDepthFragment, error);
    if (!depthProgram) return false;
    duViewProj = glGetUniformLocation(depthProgram, "uViewProj");
    if (!ui.Init(*textures, fontPath.empty() ? kDefaultFont : fontPath, error)) return false;

    auto u = [&](const char* name) { return glGetUniformLocation(worldProgram, name); };
    wu = {u("uViewProj"), u("uCameraPos"), u("uLightPosRange"),
          u("uLightColor"), u("uLightSpot"), u("uLightInner"), u("uAmbient"), u("uBounce"),
          u("uOcclusion"), u("uVolume"), u("uVolumeOrigin"), u("uVolumeInvExtent"),
          u("uVolumeCell"), u("uAlbedo"), u("uFogColor"), u("uFogDensity"), u("uExposure"),
          u("uKeep")};
    ouViewProj = glGetUniformLocation(outlineProgram, "uViewProj");
    ouViewport = glGetUniformLocation(outlineProgram, "uViewport");
    ouWidthScale = glGetUniformLocation(outlineProgram, "uWidthScale");
    ouAlpha = glGetUniformLocation(outlineProgram, "uAlpha");
    ouKeep = glGetUniformLocation(outlineProgram, "uKeep");

    glGenBuffers(1, &instanceBuffer);
    for (int s = 0; s < 5; ++s) BuildMesh(static_cast<MeshShape>(s));
    glGenTextures(1, &volumeTexture);
    UploadVolume();  // neutral until the first bake
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string rendererName = name ? name : "";
    softwareRenderer = rendererName.find("llvmpipe") != std::string::npos ||
                       rendererName.find("softpipe") != std::string::npos ||
                       rendererName.find("SwiftShader") != std::string::npos;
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
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    Log::Info("lightmap: baked " + std::to_string(bakeSolids.size()) + " static solids, " +
              std::to_string(bakeLights.size()) + " lights into " + std::to_string(volume.size.x) +
              "x" + std::to_string(volume.size.y) + "x" + std::to_string(volume.size.z) +
              " cells in " + std::to_string(int(ms)) + " ms");
}

void GlRenderer::Impl::UploadVolume() {
    glBindTexture(GL_TEXTURE_3D, volumeTexture);
    if (volume.empty()) {
        const float neutral[4] = {0, 0, 0, 1};
        glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA16F, 1, 1, 1, 0, GL_RGBA, GL_FLOAT, neutral);
    } else {
        glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA16F, volume.size.x, volume.size.y, volume.size.z, 0,
                     GL_RGBA, GL_FLOAT, volume.cells.data());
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
            FillInstance(gpu.back(), i.model, i.color, i.emission, i.roughness, i.textureScale,
                         i.lightCount, i.lightBits);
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
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, (void*)(base + offsetof(GpuInstance, color)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, (void*)(base + offsetof(GpuInstance, emission)));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, (void*)(base + offsetof(GpuInstance, extra)));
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
    for (const RenderBatch& b : pass.batches) {
        if (b.transparent) continue;
        if (b.mesh == MeshShape::Plane) glDisable(GL_CULL_FACE);
        const Mesh& mesh = meshes[static_cast<size_t>(b.mesh)];
        BindInstances(mesh, ranges.meshes + b.first);
        draws.Elements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, GLsizei(b.count));
        if (b.mesh == MeshShape::Plane) glEnable(GL_CULL_FACE);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

    glUseProgram(worldProgram);
    glUniformMatrix4fv(wu.viewProj, 1, GL_FALSE, &viewProj[0][0]);
    glDepthFunc(GL_LEQUAL);
    for (const RenderBatch& b : pass.batches) {
        glDepthMask(GL_FALSE);  // the depth is there already; glass does not write it
        if (b.transparent) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        }
        // A plane is seen from both sides (a sheet of paper, a poster).
        if (b.mesh == MeshShape::Plane) glDisable(GL_CULL_FACE);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, b.texture < 0 ? textures->White()
                                                   : textures->Get(scene.textures()[b.texture]));
        const Mesh& mesh = meshes[static_cast<size_t>(b.mesh)];
        BindInstances(mesh, ranges.meshes + b.first);
        draws.Elements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_SHORT, GLsizei(b.count));
        if (b.mesh == MeshShape::Plane) glEnable(GL_CULL_FACE);
        if (b.transparent) glDisable(GL_BLEND);
    }
    glDepthMask(GL_TRUE);
    stats.batches += int(pass.batches.size());
    stats.instances += int(pass.instances.size());
    if (!pass.outlines.empty()) DrawOutlines(pass, ranges.outlines, viewProj);
}

void GlRenderer::Impl::DrawOutlines(const RenderPass& pass, uint32_t first, const Matrix4& viewProj) {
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
    // The cutscene fade darkens the 3D view in its own shaders (and its clear colour), so it
    // costs no full-screen pass; under a full fade the view is not drawn at all.
    float fade = 0;
    if (auto* cutscenes = world.FindFacility<CutsceneSystem>())
        fade = std::clamp(cutscenes->screenFade(), 0.0f, 1.0f);
    const float keep = 1 - fade;
    float scale = settings.renderScale > 0 ? std::min(settings.renderScale, 1.0f)
                                           : (softwareRenderer ? 0.5f : 1.0f);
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
    stats.instances = stats.batches = 0;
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
        glUseProgram(worldProgram);
        const auto& lights = scene.lights();
        int count = int(lights.size());
        std::array<Vector4, kMaxViewLights> posRange{}, spot{};
        std::array<Vector3, kMaxViewLights> color{};
        std::array<float, kMaxViewLights> inner{};
        for (int i = 0; i < count; ++i) {
            const RenderLight& l = lights[size_t(i)];
            posRange[i] = Vector4(l.position, l.range);
            color[i] = l.color;
            spot[i] = Vector4(l.direction, l.spot ? l.cosOuter : -2.0f);
            inner[i] = l.cosInner;
        }
        glUniform3fv(wu.cameraPos, 1, &view.position[0]);
        glUniform4fv(wu.lightPosRange, kMaxViewLights, &posRange[0][0]);
        glUniform3fv(wu.lightColor, kMaxViewLights, &color[0][0]);
        glUniform4fv(wu.lightSpot, kMaxViewLights, &spot[0][0]);
        glUniform1fv(wu.lightInner, kMaxViewLights, inner.data());
        glUniform3fv(wu.ambient, 1, &settings.ambient[0]);
        glUniform1f(wu.bounce, settings.bounceStrength);
        glUniform1f(wu.occlusion, settings.occlusionStrength);
        glUniform1i(wu.volume, 0);
        glUniform1i(wu.albedo, 1);
        Vector3 extent = volume.empty() ? Vector3(1) : Vector3(volume.size) * volume.cellSize;
        Vector3 origin = volume.empty() ? Vector3(-0.5f) : volume.origin;
        glUniform3fv(wu.volumeOrigin, 1, &origin[0]);
        Vector3 inv = 1.0f / extent;
        glUniform3fv(wu.volumeInvExtent, 1, &inv[0]);
        glUniform1f(wu.volumeCell, volume.empty() ? 0.0f : volume.cellSize);
        glUniform3f(wu.fogColor, view.background.r, view.background.g, view.background.b);
        glUniform1f(wu.fogDensity, settings.fogDensity);
        glUniform1f(wu.exposure, settings.exposure);
        glUniform1f(wu.keep, keep);
        glUseProgram(outlineProgram);
        glUniform1f(ouKeep, keep);
        glUseProgram(worldProgram);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_3D, volumeTexture);

        const RenderPass& worldPass = scene.world();
        const RenderPass& heldPass = scene.held();
        PassRanges worldRanges{0, uint32_t(worldPass.instances.size())};
        uint32_t heldStart = worldRanges.outlines + uint32_t(worldPass.outlines.size());
        PassRanges heldRanges{heldStart, heldStart + uint32_t(heldPass.instances.size())};
        DrawPass(worldPass, worldRanges, viewProj);
        if (!heldPass.instances.empty()) {
            // The held item never clips into the wall in front of the player.
            glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            glUseProgram(worldProgram);
            glUniform1f(wu.fogDensity, 0);
            DrawPass(heldPass, heldRanges, viewProj);
        }
        glBindVertexArray(0);
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    if (offscreen) {
        // Up to the window's size, smoothly; the UI then draws sharp over it.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, windowWidth, windowHeight, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    width = windowWidth;
    height = windowHeight;
    glViewport(0, 0, width, height);

    ui.Begin(width, height, draws);
    Vector2 screen{float(width), float(height)};
    ui.DrawCanvases(world, screen);
    if (auto* touch = world.FindFacility<TouchControls>(); touch && touch->shown()) {
        touch->SetScreenSize(screen);
        ui.DrawTouchControls(*touch);
    }
    ui.End();

    stats.drawCalls = draws.calls;
    stats.lights = int(scene.lights().size());
    stats.lightCandidates = scene.lightCandidates();
}

// ---------------------------------------------------------------------------------------------
GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

bool GlRenderer::Init(const std::string& assetsDir, std::string& error, const std::string& fontPath) {
    return impl_->Init(assetsDir, fontPath, error);
}

void GlRenderer::Render(World& world, int width, int height) {
    impl_->Render(world, width, height, settings);
}

const RenderStats& GlRenderer::stats() const { return impl_->stats; }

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
