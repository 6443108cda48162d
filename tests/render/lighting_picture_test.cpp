// The lighting and the screen effects in a tiny room seen from above: a floor, one lamp over
// it and a shelf between them on one side. A shadow map darkens the floor where the shelf stands
// in the light; bloom spills a glowing bulb's light past its edge; the vignette darkens the
// corners (drawn in the composite at the window's size, or at the view's size below it); grain
// moves from frame to frame and, when off, leaves each frame as it was; a sting turns the
// picture red. The quality levels and the setting that picks them draw what they
// enable. The player's brightness lifts the dark floor far more than a lamp-lit plate, which
// stays short of white, leaves the fog as it is and starts no bloom on a lifted grey.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/time.h"
#include "platform/render/brightness_curve.h"
#include "platform/render/camera.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/gltf_loader.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_scene.h"
#include "platform/render/screen_effects.h"
#include "platform/settings/apply_player_settings.h"
#include "platform/testing/headless_world.h"
#include "render/gl_test_display.h"

namespace {

using engine::QualityLevel;
using engine::QualityProfile;
using engine::Vector3;

constexpr int kWidth = 320, kHeight = 180;

struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
    // The mean of r + g + b over a square of (2r+1)^2 pixels round (x, y).
    float Luma(int x, int y, int r = 3) const {
        float sum = 0;
        int n = 0;
        for (int j = y - r; j <= y + r; ++j)
            for (int i = x - r; i <= x + r; ++i) {
                const uint8_t* p = At(i, j);
                sum += float(p[0] + p[1] + p[2]);
                ++n;
            }
        return sum / float(n);
    }
    // Each channel's mean over the same square, 0..255.
    engine::Vector3 Mean(int x, int y, int r = 3) const {
        engine::Vector3 sum(0);
        for (int j = y - r; j <= y + r; ++j)
            for (int i = x - r; i <= x + r; ++i) {
                const uint8_t* p = At(i, j);
                sum += engine::Vector3(p[0], p[1], p[2]);
            }
        return sum / float((2 * r + 1) * (2 * r + 1));
    }
};

class LightingPicture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gl_.Open(kWidth, kHeight); }
    static void TearDownTestSuite() { gl_.Close(); }

    void SetUp() override {
        if (!gl_.renderer) GTEST_SKIP() << "no GL ES 3.0 context: " << gl_.why;
        gl_.renderer->settings = engine::RenderSettings{};
        gl_.renderer->settings.renderScale = 1;
        gl_.renderer->settings.fogDensity = 0;
        // The camera 6 m over the floor, looking straight down; the lamp 3 m over its middle;
        // the shelf 1.5 m up on the +X side, whose shadow falls from x = 1.5 to 4.5.
        auto& camera = world.SpawnObject("Camera", nullptr);
        camera.transform().SetLocalPosition({0, 6, 0});
        camera.transform().SetLocalEulerAngles({-90, 0, 0});
        world.AddTo<engine::Camera>(camera, [](engine::Camera& c) {
            c.fieldOfView = 60;
            c.background = {0, 0, 0, 1};
        });
        Box("Floor", {0, -0.05f, 0}, {14, 0.1f, 8}, {0.6f, 0.6f, 0.6f, 1});
        Box("Shelf", {1.5f, 1.5f, 0}, {1.5f, 0.1f, 3}, {0.3f, 0.3f, 0.3f, 1});
        auto& lamp = world.SpawnObject("Lamp", nullptr);
        lamp.transform().SetLocalPosition({0, 3, 0});
        world.AddTo<engine::Light>(lamp, [](engine::Light& l) {
            l.intensity = 3;
            l.range = 9;
            l.color = {1, 1, 1, 1};
        });
        world.StartScene();
    }

    engine::MeshRenderer& Box(const std::string& name, Vector3 at, Vector3 size,
                              engine::Color colour) {
        auto& go = world.SpawnObject(name, nullptr);
        go.transform().SetLocalPosition(at);
        go.transform().SetLocalScale(size);
        return world.AddTo<engine::MeshRenderer>(go, [&](engine::MeshRenderer& r) {
            r.material.color = colour;
            r.material.roughness = 1;
        });
    }

    // Where a point of the world lands on the screen, top row 0.
    std::pair<int, int> Screen(Vector3 p) {
        engine::RenderScene scene;
        scene.Gather(world, float(kWidth) / kHeight);
        engine::Vector4 c = scene.view().projection * scene.view().view * engine::Vector4(p, 1);
        return {int((c.x / c.w * 0.5f + 0.5f) * kWidth), int((0.5f - c.y / c.w * 0.5f) * kHeight)};
    }
    float LumaAt(const Frame& f, Vector3 p) {
        auto [x, y] = Screen(p);
        EXPECT_TRUE(x > 4 && y > 4 && x < kWidth - 4 && y < kHeight - 4) << x << ", " << y;
        return f.Luma(x, y);
    }

    Frame Draw(const std::optional<QualityProfile>& effects) {
        gl_.renderer->settings.effects = effects;
        gl_.renderer->Render(world, kWidth, kHeight);
        Frame f;
        gl_.renderer->ReadPixels(f.rgba, f.width, f.height);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return f;
    }
    static QualityProfile Shadows(int lights) {
        QualityProfile p;
        p.shadowLights = lights;
        p.shadowMapSize = 512;
        return p;
    }

    static test::GlSuite gl_;
    engine::testing::HeadlessWorld world;
};

test::GlSuite LightingPicture::gl_;

TEST_F(LightingPicture, AShadowMapDarkensTheFloorWhereTheShelfStandsInTheLight) {
    // The floor at x = 3.5 lies in the shelf's shadow, seen past its edge; x = -3.5 is its
    // mirror, as far from the lamp, in the open.
    const Vector3 shaded{3.5f, 0, 0}, open{-3.5f, 0, 0};
    // The floor with the lamp off: the ambient term alone.
    world.FindObjectsByType<engine::Light>()[0]->SetEnabled(false);
    const float dark = LumaAt(Draw(Shadows(1)), open);
    world.FindObjectsByType<engine::Light>()[0]->SetEnabled(true);
    struct Case {
        int shadowLights;
        bool shadowed;
    };
    for (Case c : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.shadowLights);
        Frame f = Draw(Shadows(c.shadowLights));
        EXPECT_EQ(gl_.renderer->stats().shadowMaps, c.shadowLights);
        // What the lamp adds to each spot.
        const float inShadow = LumaAt(f, shaded) - dark, inLight = LumaAt(f, open) - dark;
        EXPECT_GT(inLight, 20) << "the lamp lights the floor";
        if (c.shadowed) {
            EXPECT_LT(inShadow, inLight * 0.2f);
        } else {
            EXPECT_NEAR(inShadow, inLight, inLight * 0.1f);
        }
    }
    // The floor between the lamp and the shadow stays lit: the map does not shadow it by itself.
    Frame f = Draw(Shadows(1));
    EXPECT_NEAR(LumaAt(f, {-1, 0, 1.5f}), LumaAt(f, {-1, 0, -1.5f}), 8);
    EXPECT_GT(LumaAt(f, {-0.6f, 0, 0}), LumaAt(f, open));
    EXPECT_GT(LumaAt(f, {0.5f, 0, 0}), LumaAt(f, open)) << "under the lamp, short of the shelf";
}

TEST_F(LightingPicture, ASkinnedFigureCastsItsShadowToo) {
    // Morvane stands 2 m from the lamp; the light on its chest falls on the floor 3.6 m out.
    const std::string assets = std::string(ABISMO_SOURCE_DIR) + "/assets";
    std::string error;
    auto model =
        engine::GltfLoader(assets, assets + "/models").Load(assets + "/models/morvane.glb", error);
    ASSERT_TRUE(model) << error;
    ASSERT_TRUE(model->skeleton) << "a skinned figure";
    auto& figure = world.SpawnObject("Figure", nullptr);
    figure.transform().SetLocalPosition({-2, 0, 0});
    world.AddTo<engine::MeshRenderer>(figure, [&](engine::MeshRenderer& r) { r.model = model; });
    world.StartScene();
    const Vector3 behind{-3.6f, 0, 0};
    const float open = LumaAt(Draw(Shadows(0)), behind);
    const float shaded = LumaAt(Draw(Shadows(1)), behind);
    world.FindObjectsByType<engine::Light>()[0]->SetEnabled(false);
    const float dark = LumaAt(Draw(Shadows(1)), behind);
    EXPECT_LT(shaded - dark, (open - dark) * 0.3f) << "open " << open << ", dark " << dark;
}

TEST_F(LightingPicture, TheQualityLevelsAndTheSettingThatPicksThemDrawWhatTheyEnable) {
    using engine::GraphicsQuality;
    struct Case {
        GraphicsQuality setting;
        QualityLevel automatic;
        QualityLevel drawn;
    };
    for (Case c : {Case{GraphicsQuality::Low, QualityLevel::High, QualityLevel::Low},
                   Case{GraphicsQuality::High, QualityLevel::Low, QualityLevel::High},
                   Case{GraphicsQuality::Auto, QualityLevel::Low, QualityLevel::Low},
                   Case{GraphicsQuality::Auto, QualityLevel::High, QualityLevel::High}}) {
        SCOPED_TRACE(std::string(engine::GraphicsQualityName(c.setting)) + ", auto " +
                     engine::QualityLevelName(c.automatic));
        gl_.renderer->settings.quality = c.setting;
        gl_.renderer->settings.autoLevel = c.automatic;
        Frame f = Draw(std::nullopt);
        EXPECT_EQ(gl_.renderer->stats().quality, c.drawn);
        const QualityProfile profile = engine::QualityProfileFor(c.drawn);
        // One lamp in the room: shadowed if the level shadows any.
        EXPECT_EQ(gl_.renderer->stats().shadowMaps, std::min(profile.shadowLights, 1));
        // The shadowed spot (lamp's light gone) against the lit one.
        const float inShadow = LumaAt(f, {3.5f, 0, 0}), inLight = LumaAt(f, {-3.5f, 0, 0});
        EXPECT_EQ(inShadow<inLight - 30, profile.shadowLights> 0) << inShadow << " " << inLight;
    }
}

TEST_F(LightingPicture, BloomSpillsAGlowingBulbsLightPastItsEdge) {
    engine::MeshRenderer& bulb = Box("Bulb", {-2, 0.2f, 1.5f}, {0.4f, 0.4f, 0.4f}, {1, 1, 1, 1});
    bulb.material.emissionColor = {1, 0.9f, 0.7f, 1};
    bulb.material.emissionIntensity = 6;
    bulb.material.EnableKeyword("_EMISSION");
    world.StartScene();
    QualityProfile plain, bloom;
    bloom.bloom = true;
    bloom.bloomStrength = 0.9f;
    for (float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        gl_.renderer->settings.renderScale = scale;
        const Frame without = Draw(plain), with = Draw(bloom);
        // Just past the bulb's edge, and well away from it.
        const Vector3 beside{-2, 0, 1.5f + 0.45f}, away{-5, 0, -3};
        EXPECT_GT(LumaAt(with, beside), LumaAt(without, beside) + 10);
        EXPECT_NEAR(LumaAt(with, away), LumaAt(without, away), 4);
    }
}

TEST_F(LightingPicture, ABrighterPictureBloomsOnlyWhereItGlows) {
    // A bulb, and a patch of mid grey (about half white on the screen as tuned), which a
    // brighter setting lifts towards the bloom's threshold.
    engine::MeshRenderer& bulb = Box("Bulb", {-2, 0.2f, 1.5f}, {0.4f, 0.4f, 0.4f}, {1, 1, 1, 1});
    bulb.material.emissionColor = {1, 0.9f, 0.7f, 1};
    bulb.material.emissionIntensity = 6;
    bulb.material.EnableKeyword("_EMISSION");
    engine::MeshRenderer& grey = Box("Grey", {3.5f, 0.05f, -2}, {1.2f, 0.1f, 1.2f}, {0, 0, 0, 1});
    grey.material.emissionColor = {1, 1, 1, 1};
    grey.material.emissionIntensity = 0.3f;
    grey.material.EnableKeyword("_EMISSION");
    world.FindObjectsByType<engine::Light>()[0]->SetEnabled(false);
    world.StartScene();
    QualityProfile plain, bloom;
    bloom.bloom = true;
    bloom.bloomStrength = 0.9f;
    const Vector3 beside{-2, 0, 1.5f + 0.45f}, besideGrey{3.5f, 0, -2 + 0.75f};
    for (float brightness : {1.0f, 1.5f}) {
        SCOPED_TRACE(brightness);
        world.GetFacility<engine::ScreenEffects>().brightness = brightness;
        const Frame without = Draw(plain), with = Draw(bloom);
        if (brightness > 1) {
            const auto [x, y] = Screen({3.5f, 0.1f, -2});
            EXPECT_GT(without.Mean(x, y).y, 0.62f * 255) << "past the tuned threshold";
        }
        EXPECT_GT(LumaAt(with, beside), LumaAt(without, beside) + 10) << "the bulb glows";
        EXPECT_NEAR(LumaAt(with, besideGrey), LumaAt(without, besideGrey), 4);
    }
}

TEST_F(LightingPicture, TheVignetteDarkensTheCornersAndLeavesTheMiddle) {
    QualityProfile plain, vignette;
    vignette.vignette = true;
    // In one pass at the window's size, and below it drawn at the view's size before the copy.
    for (float scale : {1.0f, 0.5f}) {
        SCOPED_TRACE(scale);
        gl_.renderer->settings.renderScale = scale;
        const Frame without = Draw(plain), with = Draw(vignette);
        EXPECT_LT(with.Luma(8, 8), without.Luma(8, 8) * 0.8f);
        EXPECT_LT(with.Luma(kWidth - 9, kHeight - 9), without.Luma(kWidth - 9, kHeight - 9) * 0.8f);
        EXPECT_NEAR(with.Luma(kWidth / 2, kHeight / 2), without.Luma(kWidth / 2, kHeight / 2), 3);
    }
}

TEST_F(LightingPicture, GrainMovesFromFrameToFrameAndWhenOffLeavesEachFrameAsItWas) {
    auto changedPixels = [](const Frame& a, const Frame& b) {
        int n = 0;
        for (size_t i = 0; i < a.rgba.size(); ++i) n += a.rgba[i] != b.rgba[i];
        return n;
    };
    auto meanLuma = [](const Frame& f) {
        double sum = 0;
        for (size_t i = 0; i < f.rgba.size(); i += 4)
            sum += f.rgba[i] + f.rgba[i + 1] + f.rgba[i + 2];
        return sum / double(f.rgba.size() / 4);
    };
    QualityProfile vignetteOnly, grain;
    vignetteOnly.vignette = grain.vignette = true;
    grain.grain = true;
    struct Case {
        const QualityProfile* effects;
        bool moves;
    };
    for (float scale : {1.0f, 0.5f})
        for (Case c : {Case{&vignetteOnly, false}, Case{&grain, true}}) {
            SCOPED_TRACE(std::string(c.moves ? "grain" : "no grain") + " at scale " +
                         std::to_string(scale));
            gl_.renderer->settings.renderScale = scale;
            const Frame first = Draw(*c.effects);
            world.StepFrame();
            const Frame next = Draw(*c.effects);
            world.StepFrame();
            if (c.moves) {
                EXPECT_GT(changedPixels(first, next), kWidth * kHeight / 8);
                EXPECT_NEAR(meanLuma(first), meanLuma(next), 2) << "grain, not a flicker";
                EXPECT_NEAR(meanLuma(first), meanLuma(Draw(vignetteOnly)), 3);
            } else {
                EXPECT_EQ(changedPixels(first, next), 0);
            }
        }
}

TEST_F(LightingPicture, AStingTurnsThePictureRedAndSettles) {
    QualityProfile vignette;
    vignette.vignette = true;
    const Frame calm = Draw(vignette);
    world.GetFacility<engine::ScreenEffects>().Sting(1, 0.5f);
    const Frame stung = Draw(vignette);
    const Vector3 floor{-3.5f, 0, 0};
    const std::pair<int, int> at = Screen(floor);
    auto redness = [&](const Frame& f) {
        const uint8_t* p = f.At(at.first, at.second);
        return float(p[0]) / float(std::max<int>(p[1], 1));
    };
    EXPECT_GT(redness(stung), redness(calm) * 1.5f);
    world.StepFrames(40);
    const Frame after = Draw(vignette);
    EXPECT_NEAR(redness(after), redness(calm), 0.05f);
}

TEST_F(LightingPicture, EveryLampOfAMeshLightsItAlikeHoweverManyItTakes) {
    // Four like lamps in a row over the floor, each its own pool: the floor's batch takes all
    // four, the first ones handed on by the vertex stage and the rest read as uniforms, so each
    // pool must come out as bright as the others. An exposure off 1 shows a lamp that misses it.
    world.Find("Shelf")->SetActive(false);
    world.Find("Lamp")->SetActive(false);
    const float xs[] = {-4.5f, -1.5f, 1.5f, 4.5f};
    for (float x : xs) {
        auto& lamp = world.SpawnObject("Pool lamp", nullptr);
        lamp.transform().SetLocalPosition({x, 1.5f, 0});
        world.AddTo<engine::Light>(lamp, [](engine::Light& l) {
            l.intensity = 1.5f;
            l.range = 2.5f;
            l.color = {1, 0.8f, 0.6f, 1};
        });
    }
    world.StartScene();
    gl_.renderer->settings.exposure = 1.6f;
    // With the varyings GL ES 3.0 promises the floor takes two lamps flat and two as uniforms;
    // with the context's own (llvmpipe's 32) all four flat.
    float poolAt[2][4] = {};
    for (int cap : {15, 0}) {
        SCOPED_TRACE(cap);
        gl_.renderer->settings.varyingVectors = cap;
        const Frame f = Draw(QualityProfile{});
        const float between = LumaAt(f, {0, 0, 2.8f});
        float least = 1e9f, most = 0;
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(xs[i]);
            const float pool = poolAt[cap == 0][i] = LumaAt(f, {xs[i], 0, 0});
            EXPECT_GT(pool, between + 60) << "lit under its lamp";
            least = std::min(least, pool);
            most = std::max(most, pool);
        }
        EXPECT_LT(most - least, 4) << "the four pools alike";
    }
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(poolAt[0][i], poolAt[1][i], 2) << "either way alike";
}

TEST_F(LightingPicture, ASpotsConeShapesItsPoolAlikeReadFlatOrAsUniforms) {
    // Two like spots over the floor, pointing down: with few varyings both cones are uniforms,
    // with 15 the first comes flat and the second does not, with the context's own both flat.
    // Each pool is lit inside its cone, fades at its rim and is dark past it, the same way each
    // time: a cone read with a wrong scale or bias moves the rim.
    world.Find("Shelf")->SetActive(false);
    world.Find("Lamp")->SetActive(false);
    const float xs[] = {-3, 3};
    for (float x : xs) {
        auto& spot = world.SpawnObject("Spot", nullptr);
        spot.transform().SetLocalPosition({x, 3, 0});
        spot.transform().SetLocalEulerAngles({-90, 0, 0});
        world.AddTo<engine::Light>(spot, [](engine::Light& l) {
            l.lightType = engine::LightType::Spot;
            l.spotAngle = 40;  // inner rim 0.86 m from the pool's middle, outer 1.09 m
            l.intensity = 3;
            l.range = 6;
            l.color = {1, 1, 1, 1};
        });
    }
    world.StartScene();
    // Along each pool's radius: the middle, within the rim's fade, past the cone.
    const float radii[] = {0, 0.97f, 1.6f};
    float seen[3][2][3] = {};
    const int caps[] = {12, 15, 0};
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(caps[c]);
        gl_.renderer->settings.varyingVectors = caps[c];
        const Frame f = Draw(QualityProfile{});
        for (int i = 0; i < 2; ++i)
            for (int r = 0; r < 3; ++r) seen[c][i][r] = LumaAt(f, {xs[i] + radii[r], 0, 0.3f});
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(xs[i]);
            // Past the cone only the baked bounce and the ambient are left.
            EXPECT_GT(seen[c][i][0], seen[c][i][1] + 40) << "the rim fades";
            EXPECT_GT(seen[c][i][1], seen[c][i][2] + 15) << "the rim fades";
            EXPECT_LT(seen[c][i][2], seen[c][i][0] * 0.6f) << "dark past the cone";
        }
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(seen[c][0][r], seen[c][1][r], 3) << "alike";
    }
    for (int c = 1; c < 3; ++c)
        for (int i = 0; i < 2; ++i)
            for (int r = 0; r < 3; ++r)
                EXPECT_NEAR(seen[c][i][r], seen[0][i][r], 3) << caps[c] << " " << i << " " << r;
}

TEST_F(LightingPicture, BrightnessLiftsTheShadowsMostAndKeepsALampLitPlateShortOfWhite) {
    // A dark-painted patch in the far corner, lit by the ambient term alone, and a white plate
    // half a metre under the lamp.
    Box("Dark patch", {-5.5f, 0.05f, -2.5f}, {1.5f, 0.1f, 1.5f}, {0.15f, 0.15f, 0.15f, 1});
    Box("Plate", {0, 2.5f, 0}, {0.6f, 0.05f, 0.6f}, {1, 1, 1, 1});
    world.StartScene();
    const QualityProfile plain;
    auto drawAt = [&](float brightness) {
        engine::PlayerSettings settings;
        settings.brightness = brightness;
        engine::ApplyPlayerSettings(world, settings);
        return Draw(plain);
    };
    const auto dark = Screen({-5.5f, 0.1f, -2.5f}), lit = Screen({0, 2.53f, 0});
    const Frame tuned = drawAt(1);
    const Vector3 dark1 = tuned.Mean(dark.first, dark.second),
                  lit1 = tuned.Mean(lit.first, lit.second);
    ASSERT_LT(dark1.y, 16) << "near black as tuned";
    ASSERT_GT(lit1.y, 215) << "brightly lit as tuned";

    struct Case {
        float brightness;
        float darkAtLeast, darkAtMost;  // the dark patch's green against the tuned picture's
    };
    for (Case c : {Case{1.5f, 3.0f, 8}, Case{1.2f, 1.5f, 3}, Case{0.5f, 0.2f, 0.8f}}) {
        SCOPED_TRACE(c.brightness);
        const Frame f = drawAt(c.brightness);
        const Vector3 darkB = f.Mean(dark.first, dark.second), litB = f.Mean(lit.first, lit.second);
        EXPECT_GT(darkB.y, dark1.y * c.darkAtLeast);
        EXPECT_LT(darkB.y, dark1.y * c.darkAtMost);
        // The lit pass bends each channel as the settings screen's mark is bent.
        const engine::BrightnessCurve curve(c.brightness);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(darkB[k], 255 * curve(dark1[k] / 255), 1.5f) << k;
        if (c.brightness > 1) {
            // The plate moves far less than the shadows and never reaches white.
            EXPECT_GT(litB.y, lit1.y);
            EXPECT_LT(litB.y / lit1.y, 1.1f);
            for (int k = 0; k < 3; ++k) EXPECT_LT(litB[k], 252) << k;
        } else {
            EXPECT_LT(litB.y, lit1.y);
            EXPECT_GT(litB.y, lit1.y * 0.9f);
        }
    }

    // Fog keeps the camera's background colour whatever the brightness.
    gl_.renderer->settings.fogDensity = 1;  // the floor 6 m off is all fog
    world.FindObjectsByType<engine::Camera>()[0]->background = {0.1f, 0.1f, 0.12f, 1};
    const Frame fogTuned = drawAt(1), fogBright = drawAt(1.5f);
    EXPECT_NEAR(fogTuned.Luma(kWidth / 2, kHeight / 2), 3 * 0.107f * 255, 4);
    int apart = 0;
    for (size_t i = 0; i < fogTuned.rgba.size(); ++i)
        apart = std::max(apart, std::abs(int(fogTuned.rgba[i]) - int(fogBright.rgba[i])));
    EXPECT_LE(apart, 1);
}

}  // namespace
