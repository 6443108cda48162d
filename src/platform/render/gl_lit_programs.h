// gl_lit_programs.h — the lit pass's programs, one per surface kind (plain paint, box-projected
// texture, model) and number of point and spot lights, built when a batch first needs that mix, and
// the values every lit draw of a pass shares (view, camera, baked volume, fog, fade and the view's
// lights in the shader's form).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/core/math.h"
#include "platform/render/brightness_curve.h"
#include "platform/render/gl_common.h"
#include "platform/render/render_scene.h"

namespace engine::gl {

// What every lit draw of a pass shares, set on each program when first used in the pass.
struct LitFrame {
    uint64_t stamp = 0;  // bumped per pass: a program whose stamp differs takes the values again
    Matrix4 viewProj{1.0f};
    Vector3 cameraPos{0}, volumeOrigin{0}, volumeInvExtent{1}, fogColor{0};
    Vector3 ambient{0};
    float volumeCell = 0, fogDensity = 0, keep = 1, bounce = 0, occlusion = 0, exposure = 1;
    BrightnessCurve brightness{1};  // the player's: the shader takes its lift and deepen
    // The view's lights in the shader's form, by their index in RenderScene::lights().
    std::array<Vector4, kMaxViewLights> posRange{}, spot{};
    std::array<Vector3, kMaxViewLights> color{};
    std::array<float, kMaxViewLights> coneBias{};
    std::array<bool, kMaxViewLights> isSpot{};
    // The shadow map of each view light (-1 for none), and each map's view and tile
    // (gl::ShadowPass).
    std::array<int, kMaxViewLights> shadowMap{};
    std::array<Matrix4, kMaxViewLights> shadowMatrix{};
    std::array<Vector4, kMaxViewLights> shadowTile{};

    // The view's lights from `lights` (at most kMaxViewLights are used).
    void SetLights(const std::vector<RenderLight>& lights);
};

class LitPrograms {
public:
    // Skinned: a model's surface on a figure the joint matrices bend.
    enum class Surface { Plain, Textured, Model, Skinned };
    // The varying vectors GL ES 3.0 and WebGL2 promise every program.
    static constexpr int kMinVaryingVectors = 15;
    // How many of a batch's `lights` first lamps the vertex stage hands on flat (see
    // kLitVertexFrame), two vectors each, within `maxVaryingVectors` besides what the surface
    // passes itself; the rest the fragment stage reads as uniforms.
    static int FlatLightsFor(Surface surface, int lights,
                             int maxVaryingVectors = kMinVaryingVectors);
    // How many of the batch's first `spots` cones come flat, a vector each, in what the flat
    // lamps of its `lights` leave of `maxVaryingVectors`.
    static int FlatConesFor(Surface surface, int lights, int spots,
                            int maxVaryingVectors = kMinVaryingVectors);
    struct Uniforms {
        GLint viewProj, cameraPos, lightPosRange, lightColor, spotCone, spotBias, ambient, bounce,
            occlusion, volume, volumeOrigin, volumeInvExtent, volumeCell, albedo, fogColor,
            fogDensity, exposure, lift, keep, normalMap, metalRough, joints, shadowMap,
            shadowMatrix, shadowTile;
    };
    struct Program {
        GLuint id = 0;
        bool failed = false;  // did not build; reported once
        Uniforms u{};
        uint64_t stamp = 0;  // the uniform values it holds: LitFrame::stamp when last set
    };

    LitPrograms() = default;
    LitPrograms(const LitPrograms&) = delete;
    LitPrograms& operator=(const LitPrograms&) = delete;
    ~LitPrograms();

    // Builds the light-less programs now, so that a fault in the shader stops the start.
    bool Init(std::string& error);
    // The program for this surface and these numbers of lights, of which the first
    // `shadowPoints` points and `shadowSpots` spots are shadowed, with the player's brightness
    // curve or without it (the tuned brightness changes nothing); nullptr if it does not build.
    Program* For(Surface surface, int points, int spots, std::string* error = nullptr,
                 int shadowPoints = 0, int shadowSpots = 0, bool brightness = true);
    // Binds the program for a batch and gives it the frame's values and the batch's lights.
    // false if its program does not build: the batch is not drawn.
    bool Use(const RenderBatch& batch);

    LitFrame frame;
    // Below the context's varying vectors (0: all of them), for the programs built from now on.
    int varyingCap = 0;

private:
    // By surface, the four counts, the flat lamps and cones and the brightness, a few bits each;
    // built as batches first need them.
    std::unordered_map<uint32_t, Program> programs_;
    int maxVaryingVectors_ = kMinVaryingVectors;  // the context's, read at Init
};

}  // namespace engine::gl
