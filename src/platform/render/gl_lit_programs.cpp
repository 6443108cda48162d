/*
 * Chooses, builds and feeds the shader program for each lit batch. Use sorts the batch's lights by
 * kind and shadow, asks For for the program of that mix, then uploads the values the pass shares
 * and the lights in the sorted order. For builds a mix once and remembers failures too. The shared
 * values sit in the public frame, which must be filled, its shadow marks included, and given a new
 * stamp before the pass's first Use. Init comes first, since it reads the context's varying limit
 * that shapes the programs.
 */
#include "platform/render/gl_lit_programs.h"

#include <algorithm>

#include "platform/animation/skeleton.h"
#include "platform/core/log.h"
#include "platform/render/gl_shader_sources.h"

namespace engine::gl {

void LitFrame::SetLights(const std::vector<RenderLight>& lights) {
    // Clearing comes first, so SetLights must run before the shadow marks are written; a later
    // call would wipe them.
    shadowMap.fill(-1);  // the shadow pass marks its lamps
    // Slots past the end of the list keep their former lights, so a batch's mask must name only
    // lights that were in the list.
    for (size_t i = 0; i < lights.size() && i < size_t(kMaxViewLights); ++i) {
        const RenderLight& l = lights[i];
        posRange[i] = Vector4(l.position, 1.0f / (l.range * l.range));
        color[i] = l.color;
        // Full inside the inner cone, none outside the outer one, linear in the cosine.
        float scale = l.spot ? 1.0f / std::max(l.cosInner - l.cosOuter, 1e-4f) : 0.0f;
        // With cosInner 0.9 and cosOuter 0.8 the scale is 10 and the bias -8: a cosine of 0.85
        // times the scale plus the bias gives 0.5, 0.9 gives 1 and 0.8 gives 0. The floor of 1e-4
        // keeps equal cones from dividing by zero. A point light's scale 0 and bias 1 give 1 in
        // every direction.
        spot[i] = Vector4(-l.direction, scale);
        coneBias[i] = l.spot ? -l.cosOuter * scale : 1.0f;
        isSpot[i] = l.spot;
    }
}

LitPrograms::~LitPrograms() {
    for (auto& [key, p] : programs_)
        if (p.id) glDeleteProgram(p.id);
}

namespace {
// What the surface's vertex stage passes besides the lamps: position, normal, volume
// coordinate, colour, emission and the five of the frame; a model's tangent on top.
int OwnVaryings(LitPrograms::Surface surface) {
    using Surface = LitPrograms::Surface;
    return surface == Surface::Model || surface == Surface::Skinned ? 11 : 10;
}
}  // namespace

// With 15 vectors a plain surface leaves 15 - 10 = 5, enough for two lamps; a model leaves 4, also
// two. The clamp turns a limit below the surface's own needs into 0.
int LitPrograms::FlatLightsFor(Surface surface, int lights, int maxVaryingVectors) {
    return std::clamp(std::min(lights, (maxVaryingVectors - OwnVaryings(surface)) / 2), 0,
                      kMaxViewLights);
}

// Cones get what the flat lamps leave: a plain surface with two lamps has 15 - 10 - 4 = 1 vector
// over, a model 15 - 11 - 4 = 0. With a single lamp the plain surface has 3, though never more are
// used than there are spots.
int LitPrograms::FlatConesFor(Surface surface, int lights, int spots, int maxVaryingVectors) {
    const int left = maxVaryingVectors - OwnVaryings(surface) -
                     2 * FlatLightsFor(surface, lights, maxVaryingVectors);
    return std::clamp(std::min(spots, left), 0, kMaxViewLights);
}

bool LitPrograms::Init(std::string& error) {
    GLint varyings = 0;
    glGetIntegerv(GL_MAX_VARYING_VECTORS, &varyings);
    // The floor also covers a query that leaves the value at 0.
    maxVaryingVectors_ = std::max<int>(varyings, kMinVaryingVectors);
    // Eight programs, each surface with and without the brightness curve, stopping at the first
    // that fails.
    for (Surface surface : {Surface::Plain, Surface::Textured, Surface::Model, Surface::Skinned})
        for (bool brightness : {true, false})
            if (!For(surface, 0, 0, &error, 0, 0, brightness)) return false;
    return true;
}

LitPrograms::Program* LitPrograms::For(Surface surface, int points, int spots, std::string* error,
                                       int shadowPoints, int shadowSpots, bool brightness) {
    // The cap can only lower the context's limit, never raise it.
    const int varyings =
        varyingCap > 0 ? std::min(varyingCap, maxVaryingVectors_) : maxVaryingVectors_;
    const int flat = FlatLightsFor(surface, points + spots, varyings);
    const int cones = FlatConesFor(surface, points + spots, spots, varyings);
    // Each count has four bits, so none may pass 15 without running into its neighbour. A model
    // with one point, one unshadowed spot, 15 vectors and brightness gets two flat lamps and no
    // flat cone, hence the key 0x10200112. The flat counts belong in it because a changed
    // varyingCap must lead to another build, not to one made for the old limit.
    const uint32_t key = uint32_t(surface) | uint32_t(points) << 4 | uint32_t(spots) << 8 |
                         uint32_t(shadowPoints) << 12 | uint32_t(shadowSpots) << 16 |
                         uint32_t(flat) << 20 | uint32_t(cones) << 24 | uint32_t(brightness) << 28;
    // The lookup adds an empty entry for a new mix. References into an unordered_map survive its
    // growth, so pointers handed out earlier stay valid.
    Program& p = programs_[key];
    if (p.id) return &p;
    // A mix that failed before returns at once and leaves the caller's error text untouched.
    if (p.failed) return nullptr;
    std::string defines =
        "#define POINTS " + std::to_string(points) + "\n#define SPOTS " + std::to_string(spots) +
        "\n#define SHADOW_POINTS " + std::to_string(shadowPoints) + "\n#define SHADOW_SPOTS " +
        std::to_string(shadowSpots) + "\n#define FLAT_LIGHTS " + std::to_string(flat) +
        "\n#define FLAT_CONES " + std::to_string(cones) + "\n";
    if (brightness) defines += "#define BRIGHTNESS\n";
    if (surface == Surface::Textured) defines += "#define TEXTURED\n";
    if (surface == Surface::Model || surface == Surface::Skinned) defines += "#define MODEL\n";
    const std::string fragment = LitFragment(defines);
    const std::string vertex = surface == Surface::Skinned ? SkinnedModelVertex(defines)
                               : surface == Surface::Model ? LitVertex(kModelVertex, defines)
                                                           : LitVertex(kWorldVertex, defines);
    std::string why;
    p.id = BuildProgram(vertex.c_str(), fragment.c_str(), why);
    if (!p.id) {
        p.failed = true;
        why = "lit shader (" + std::to_string(points) + " points, " + std::to_string(spots) +
              " spots, " + std::to_string(shadowPoints + shadowSpots) + " shadowed" +
              (surface == Surface::Textured ? ", textured" : "") +
              (surface == Surface::Model ? ", model" : "") +
              (surface == Surface::Skinned ? ", skinned" : "") + "): " + why;
        Log::Error(why);
        if (error) *error = why;
        return nullptr;
    }
    // GL gives -1 for a uniform the linked program does not use, and setting location -1 does
    // nothing. The list below is positional, so its order must match the fields of Uniforms.
    auto u = [&](const char* name) { return glGetUniformLocation(p.id, name); };
    p.u = {u("uViewProj"),   u("uCameraPos"), u("uLightPosRange"), u("uLightColor"),
           u("uSpotCone"),   u("uSpotBias"),  u("uAmbient"),       u("uBounce"),
           u("uOcclusion"),  u("uVolume"),    u("uVolumeOrigin"),  u("uVolumeInvExtent"),
           u("uVolumeCell"), u("uAlbedo"),    u("uFogColor"),      u("uFogDensity"),
           u("uExposure"),   u("uLift"),      u("uKeep"),          u("uNormalMap"),
           u("uMetalRough"), u("uJoints"),    u("uShadowMap"),     u("uShadowMatrix"),
           u("uShadowTile")};
    return &p;
}

bool LitPrograms::Use(const RenderBatch& b) {
    // The batch's lights: shadowed points, the other points, shadowed spots, the other spots.
    std::array<int, kMaxViewLights> lights{};
    int points = 0, n = 0, shadowPoints = 0, shadowSpots = 0;
    // Sorting lets the counts alone tell the shader which lamps are spots and which are shadowed.
    // If light 0 is a bare spot, 1 a bare point and 2 a shadowed point, the order becomes 2, 1, 0
    // with points 2, shadowPoints 1 and n 3.
    for (int pass = 0; pass < 4; ++pass) {
        const bool spots = pass >= 2, shadowed = pass % 2 == 0;
        for (int i = 0; i < kMaxViewLights; ++i)
            if ((b.lightMask & (1u << i)) && frame.isSpot[size_t(i)] == spots &&
                (frame.shadowMap[size_t(i)] >= 0) == shadowed) {
                lights[size_t(n++)] = i;
                if (!spots) ++points;
                if (shadowed) ++(spots ? shadowSpots : shadowPoints);
            }
    }
    const Surface surface = b.joints         ? Surface::Skinned
                            : b.model >= 0   ? Surface::Model
                            : b.texture >= 0 ? Surface::Textured
                                             : Surface::Plain;
    // At the tuned brightness the curve changes no pixel: its build leaves it out.
    const bool brightness = frame.brightness.lift() != 0 || frame.brightness.deepen() != 0;
    Program* program =
        For(surface, points, n - points, nullptr, shadowPoints, shadowSpots, brightness);
    if (!program) return false;
    Program& p = *program;
    glUseProgram(p.id);
    // GL keeps uniform values in each program, so one upload lasts the pass. A change to the frame
    // under the same stamp does not reach programs that already took it. New programs and a new
    // LitFrame both start at 0, so the stamp must be raised before the first use.
    if (p.stamp != frame.stamp) {
        const LitFrame& f = frame;
        glUniformMatrix4fv(p.u.viewProj, 1, GL_FALSE, &f.viewProj[0][0]);
        glUniform3fv(p.u.cameraPos, 1, &f.cameraPos[0]);
        glUniform3fv(p.u.ambient, 1, &f.ambient[0]);
        glUniform1f(p.u.bounce, f.bounce);
        glUniform1f(p.u.occlusion, f.occlusion);
        // The samplers get fixed texture units: 0 volume, 1 albedo, 3 normal map, 4 metal and
        // roughness, 5 shadow map. Drawing code must bind its textures to the same units.
        glUniform1i(p.u.volume, 0);
        glUniform1i(p.u.albedo, 1);
        if (p.u.normalMap >= 0) glUniform1i(p.u.normalMap, 3);
        if (p.u.metalRough >= 0) glUniform1i(p.u.metalRough, 4);
        if (p.u.shadowMap >= 0) glUniform1i(p.u.shadowMap, 5);
        glUniform3fv(p.u.volumeOrigin, 1, &f.volumeOrigin[0]);
        glUniform3fv(p.u.volumeInvExtent, 1, &f.volumeInvExtent[0]);
        glUniform1f(p.u.volumeCell, f.volumeCell);
        glUniform3fv(p.u.fogColor, 1, &f.fogColor[0]);
        glUniform1f(p.u.fogDensity, f.fogDensity);
        glUniform1f(p.u.exposure, f.exposure);
        glUniform2f(p.u.lift, f.brightness.lift(), f.brightness.deepen());
        glUniform1f(p.u.keep, f.keep);
        p.stamp = f.stamp;
    }
    // Joints belong to the batch, not the pass, so they are sent every time; matrices past
    // kMaxJoints are dropped.
    if (b.joints && p.u.joints >= 0)
        glUniformMatrix4fv(p.u.joints,
                           GLsizei(std::min<size_t>(b.jointCount, Skeleton::kMaxJoints)), GL_FALSE,
                           &b.joints[0][0][0]);
    if (n == 0) return true;
    std::array<Vector4, kMaxViewLights> posRange, cone;
    std::array<Vector3, kMaxViewLights> color;
    std::array<float, kMaxViewLights> bias;
    for (int k = 0; k < n; ++k) {
        const size_t i = size_t(lights[size_t(k)]);
        posRange[size_t(k)] = frame.posRange[i];
        color[size_t(k)] = frame.color[i] * frame.exposure;  // as the shader takes every term
        // The cone arrays hold spots only, counted from 0: with two points, the lamp at k = 2
        // fills cone 0.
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
    const int shadows = shadowPoints + shadowSpots;
    if (shadows > 0) {
        std::array<Matrix4, kMaxViewLights> matrices;
        std::array<Vector4, kMaxViewLights> tiles;
        int s = 0;
        // Matrices and tiles are packed in the batch's lamp order, without gaps for bare lamps. A
        // shadowed point, a bare point and a shadowed spot fill slots 0 and 1 from lamps 0 and 2,
        // so the first shadowed spot sits at index shadowPoints.
        for (int k = 0; k < n; ++k) {
            const int map = frame.shadowMap[size_t(lights[size_t(k)])];
            if (map < 0) continue;
            matrices[size_t(s)] = frame.shadowMatrix[size_t(map)];
            tiles[size_t(s++)] = frame.shadowTile[size_t(map)];
        }
        glUniformMatrix4fv(p.u.shadowMatrix, shadows, GL_FALSE, &matrices[0][0][0]);
        glUniform4fv(p.u.shadowTile, shadows, &tiles[0][0]);
    }
    return true;
}

}  // namespace engine::gl
