// Pictures of a scene through the GL renderer, checked pixel by pixel: something is drawn, the
// outline glows round the outlined item, the prompt's text is in its label, the touch controls
// show while the cursor is locked, the held item draws over walls, the fade blacks out the view
// but not the UI, and a building of a few hundred boxes stays within the draw-call budget.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

#include "platform/animation/skinned_animator.h"
#include "platform/core/log.h"
#include "platform/core/scene_manager.h"
#include "platform/core/world.h"
#include "platform/cutscene/cutscene_system.h"
#include "platform/render/camera.h"
#include "platform/render/gl_common.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/gltf_loader.h"
#include "platform/render/image_file.h"
#include "platform/render/light.h"
#include "platform/render/lightmapper.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/outline.h"
#include "platform/render/primitive_mesh.h"
#include "platform/render/render_scene.h"
#include "platform/render/world_text.h"
#include "platform/ui/canvas.h"
#include "platform/ui/label.h"
#include "platform/ui/touch_controls.h"
#include "render/gl_test_display.h"
#include "support/scene_fixture.h"

namespace {

// The scenes under test: a small room, and the game scene right after the wake-up with the can
// of the first cell under the view (outlined, its name in the prompt). The checks find things by
// component, not by name.
constexpr const char* kScene = "assets/scenes/test/render_room.json";
constexpr const char* kGameScene = "assets/scenes/game.json";
// The game scene's script looks down at the can by this frame.
constexpr uint64_t kCanInViewFrame = 272;
constexpr int kWidth = 1280, kHeight = 720;

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
    // Pixels in [x0, x1) x [y0, y1), clipped to the picture, for which `test` holds.
    int Count(engine::Rect r, const std::function<bool(int, int)>& test) const {
        int n = 0;
        for (int y = std::max(0, int(r.y)); y < std::min(height, int(r.y + r.height)); ++y)
            for (int x = std::max(0, int(r.x)); x < std::min(width, int(r.x + r.width)); ++x)
                if (test(x, y)) ++n;
        return n;
    }
    int Count(engine::Rect r, const std::function<bool(const uint8_t*)>& test) const {
        return Count(r, [&](int x, int y) { return test(At(x, y)); });
    }
    engine::Rect whole() const { return {0, 0, float(width), float(height)}; }
};

int Difference(const uint8_t* a, const uint8_t* b) {
    return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

bool White(const uint8_t* p) {
    return p[0] > 170 && p[1] > 170 && p[2] > 170;
}

engine::Rect Grow(engine::Rect r, float by) {
    return {r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

engine::Rect Around(const engine::TouchControls::Circle& c) {
    return {c.centre.x - c.radius, c.centre.y - c.radius, 2 * c.radius, 2 * c.radius};
}

class RenderRoom : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gl_.Open(kWidth, kHeight); }
    static void TearDownTestSuite() { gl_.Close(); }

    void SetUp() override {
        if (!gl_.window)
            GTEST_SKIP() << "no GL ES 3.0 context (offscreen driver, X display, Xvfb): " << gl_.why;
        ASSERT_NE(gl_.renderer, nullptr) << gl_.why;
        world_ = std::make_unique<engine::World>();
        std::string error;
        ASSERT_TRUE(engine::SceneManager::LoadSceneFileNow(
            *world_, std::string(ABISMO_SOURCE_DIR) + "/" + ScenePath(), -1, error))
            << error;
        world_->GetFacility<engine::TouchControls>();
        Prepare();
    }
    virtual const char* ScenePath() const { return kScene; }
    virtual void Prepare() { world_->StepFrames(2, 1.0f / 60); }

    Picture Draw() {
        gl_.renderer->Render(*world_, kWidth, kHeight);
        Picture p;
        gl_.renderer->ReadPixels(p.rgba, p.width, p.height);
        return p;
    }

    // Where the camera stands and looks, from what the renderer would draw; none without one.
    struct CameraPose {
        engine::Vector3 eye, forward;
    };
    std::optional<CameraPose> Camera() const {
        engine::RenderScene probe;
        probe.Gather(*world_, float(kWidth) / kHeight);
        if (!probe.view().hasCamera) return std::nullopt;
        const engine::Matrix4 pose = glm::inverse(probe.view().view);
        return CameraPose{engine::Vector3(pose[3]), -engine::Vector3(pose[2])};
    }

    // A lamp half a metre above the camera, lighting what stands in front of it.
    void LampAbove(const engine::Vector3& eye) {
        engine::GameObject& lamp = world_->CreateObject("Lamp");
        lamp.transform().SetPosition(eye + engine::Vector3(0, 0.5f, 0));
        lamp.AddComponent<engine::Light>().range = 8;
    }

    static std::shared_ptr<engine::Model> LoadModel(const std::string& file, std::string& error) {
        const std::string assets = std::string(ABISMO_SOURCE_DIR) + "/assets";
        return engine::GltfLoader(assets, assets + "/models")
            .Load(assets + "/models/" + file, error);
    }

    engine::Outline& FirstOutline() {
        auto all = world_->FindObjectsByType<engine::Outline>();
        auto it = std::find_if(all.begin(), all.end(), [](auto* o) { return o->enabled(); });
        if (it == all.end()) throw std::runtime_error("the scene has no enabled outline");
        return **it;
    }

    engine::Label& FirstPrompt() {
        for (auto* l : world_->FindObjectsByType<engine::Label>())
            if (l->visible() && !l->text.empty()) return *l;
        throw std::runtime_error("the scene shows no label");
    }

    // The screen rectangle of an object's meshes (its own and its descendants').
    engine::Rect ScreenBounds(engine::GameObject& object) {
        engine::RenderScene scene;
        scene.Gather(*world_, float(kWidth) / kHeight);
        engine::Matrix4 vp = scene.view().projection * scene.view().view;
        std::vector<engine::MeshRenderer*> meshes;
        object.GetComponentsInChildren(meshes);
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (auto* m : meshes) {
            engine::Vector3 e = engine::PrimitiveHalfExtents(m->mesh);
            const engine::Matrix4& model = m->transform().localToWorldMatrix();
            for (int i = 0; i < 8; ++i) {
                engine::Vector4 c = vp * model *
                                    engine::Vector4((i & 1) ? e.x : -e.x, (i & 2) ? e.y : -e.y,
                                                    (i & 4) ? e.z : -e.z, 1);
                float sx = (c.x / c.w * 0.5f + 0.5f) * kWidth,
                      sy = (0.5f - c.y / c.w * 0.5f) * kHeight;
                x0 = std::min(x0, sx), x1 = std::max(x1, sx), y0 = std::min(y0, sy),
                y1 = std::max(y1, sy);
            }
        }
        return {x0, y0, x1 - x0, y1 - y0};
    }

    static test::GlSuite gl_;
    std::unique_ptr<engine::World> world_;
};

test::GlSuite RenderRoom::gl_;

// The first four checks run on both scenes.
class RenderView : public RenderRoom, public ::testing::WithParamInterface<const char*> {
protected:
    const char* ScenePath() const override { return GetParam(); }
    void Prepare() override {
        if (std::string(GetParam()) != kGameScene) return RenderRoom::Prepare();
        test::RunScript(*world_, "pick_drop_open.txt", kCanInViewFrame);
    }
};

INSTANTIATE_TEST_SUITE_P(Scenes, RenderView, ::testing::Values(kScene, kGameScene),
                         [](const auto& info) {
                             return std::string(info.param) == kGameScene ? "GameScene"
                                                                          : "TestRoom";
                         });

TEST_P(RenderView, DrawsALitRoomNotABlankScreen) {
    while (glGetError() != GL_NO_ERROR) {
    }
    Picture p = Draw();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ASSERT_EQ(p.width, kWidth);
    ASSERT_EQ(p.height, kHeight);
    int minLuma = 255 * 3, maxLuma = 0;
    std::vector<bool> seen(1 << 15);
    int distinct = 0;
    for (int y = 0; y < p.height; y += 2)
        for (int x = 0; x < p.width; x += 2) {
            const uint8_t* c = p.At(x, y);
            int l = c[0] + c[1] + c[2];
            minLuma = std::min(minLuma, l), maxLuma = std::max(maxLuma, l);
            int key = (c[0] >> 3) << 10 | (c[1] >> 3) << 5 | (c[2] >> 3);
            if (!seen[key]) seen[key] = true, ++distinct;
        }
    EXPECT_GT(maxLuma - minLuma, 300) << "no contrast: the lamp and the dark corners look alike";
    EXPECT_GT(distinct, 80) << "too few colours for a lit room";
    // Dark on the whole: most of the picture is well below mid-grey.
    int dark = p.Count(p.whole(), [](const uint8_t* c) { return c[0] + c[1] + c[2] < 3 * 90; });
    EXPECT_GT(dark, p.width * p.height * 6 / 10);
    EXPECT_LE(gl_.renderer->stats().drawCalls, 300);
    EXPECT_GT(gl_.renderer->stats().lights, 0);
}

// Low may shade more cheaply on software GL (its surfaces' textures from one mip level), but it
// draws the same room: with the effects and the scale held equal, the two levels' pictures
// differ only in the texture's fine grain, not in a surface gone dark, flat or smeared. The
// view is drawn at the window's size, so that neither level's upscale (whole pixels at Low on
// software GL, checked below) plays a part.
TEST_P(RenderView, LowDrawsTheSameSurfacesAsHigh) {
    engine::RenderSettings& s = gl_.renderer->settings;
    const engine::RenderSettings saved = s;
    s.quality = engine::GraphicsQuality::Auto;
    s.renderScale = 1;
    s.effects = engine::QualityProfile{};  // no shadows, no screen effects at either level
    auto drawAt = [&](engine::QualityLevel level) {
        s.autoLevel = level;
        return Draw();
    };
    const Picture high = drawAt(engine::QualityLevel::High);
    const Picture low = drawAt(engine::QualityLevel::Low);
    s = saved;
    ASSERT_EQ(low.rgba.size(), high.rgba.size());
    double total = 0;
    int far = 0;
    for (int y = 0; y < low.height; ++y)
        for (int x = 0; x < low.width; ++x) {
            const int d = Difference(low.At(x, y), high.At(x, y));
            total += d;
            if (d > 36) ++far;
        }
    const int pixels = low.width * low.height;
    EXPECT_LT(total / (3.0 * pixels), 0.5) << "mean channel difference";
    EXPECT_LT(far, pixels / 1000) << "pixels more than 12 levels a channel apart";
}

// Low on software GL scales its view up by whole view pixels (the cheaper fetch at every window
// pixel) while a view pixel covers at most three window pixels a side; High keeps the smooth
// upscale. Each view pixel covers a block of two or three window
// pixels a side: with whole pixels every block is one colour, smoothly most are not (the lit
// pass's noise alone sets neighbouring view pixels apart).
TEST_P(RenderView, LowOnSoftwareGlScalesTheViewUpByWholePixels) {
    engine::RenderSettings& s = gl_.renderer->settings;
    const engine::RenderSettings saved = s;
    s.quality = engine::GraphicsQuality::Auto;
    s.renderScale = 0.45f;
    s.effects = engine::QualityProfile{};
    struct Shot {
        Picture picture;
        bool nearest;
        int viewWidth, viewHeight;
    };
    auto drawAt = [&](engine::QualityLevel level) {
        s.autoLevel = level;
        Picture p = Draw();
        const engine::RenderStats& st = gl_.renderer->stats();
        return Shot{p, st.nearestUpscale, int(std::lround(kWidth * st.renderScale)),
                    int(std::lround(kHeight * st.renderScale))};
    };
    const Shot low = drawAt(engine::QualityLevel::Low);
    const Shot high = drawAt(engine::QualityLevel::High);
    s.renderScale = 0.25f;  // blocks of four window pixels would show as a mosaic
    const Shot tiny = drawAt(engine::QualityLevel::Low);
    s = saved;
    EXPECT_FALSE(tiny.nearest);
    const std::string name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const bool software = name.find("llvmpipe") != std::string::npos ||
                          name.find("softpipe") != std::string::npos ||
                          name.find("SwiftShader") != std::string::npos;
    EXPECT_EQ(low.nearest, software);
    EXPECT_FALSE(high.nearest);
    ASSERT_LT(low.viewWidth, kWidth);
    // The share of view pixels whose block of window pixels is not one colour.
    auto unevenBlocks = [](const Shot& shot) {
        const Picture& p = shot.picture;
        std::vector<const uint8_t*> first(size_t(shot.viewWidth) * shot.viewHeight, nullptr);
        std::vector<bool> uneven(first.size(), false);
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                // The view pixel under this window pixel (rows from the top, as ReadPixels gives).
                const int vx =
                    std::min(int((x + 0.5f) * shot.viewWidth / p.width), shot.viewWidth - 1);
                const int vy =
                    std::min(int((y + 0.5f) * shot.viewHeight / p.height), shot.viewHeight - 1);
                const size_t i = size_t(vy) * shot.viewWidth + vx;
                if (!first[i])
                    first[i] = p.At(x, y);
                else if (Difference(first[i], p.At(x, y)) > 0)
                    uneven[i] = true;
            }
        return double(std::count(uneven.begin(), uneven.end(), true)) / double(uneven.size());
    };
    const double smooth = unevenBlocks(high), blocky = unevenBlocks(low);
    EXPECT_GT(smooth, 0.05) << "High's upscale blends neighbouring view pixels";
    if (low.nearest)
        EXPECT_LT(blocky, smooth / 3) << "only the UI over the view and a rounding at the blocks' "
                                         "edges break a block";
    else
        EXPECT_GT(blocky, smooth / 2);
}

// The view at the window's own size shows the same room as a view drawn one pixel narrower,
// which always goes through the view's own target and its depth buffer. On software GL the
// window has no depth buffer of its own, so the full-size view must take the target too: drawn
// straight into the window, the far walls would paint over the near ones.
TEST_P(RenderView, TheViewAtTheWindowsSizeHidesWhatItsWallsHide) {
    engine::RenderSettings& s = gl_.renderer->settings;
    const engine::RenderSettings saved = s;
    s.quality = engine::GraphicsQuality::Auto;
    s.effects = engine::QualityProfile{};
    for (engine::QualityLevel level : {engine::QualityLevel::Low, engine::QualityLevel::High}) {
        SCOPED_TRACE(engine::QualityLevelName(level));
        s.autoLevel = level;
        s.renderScale = 1;
        const Picture full = Draw();
        s.renderScale = float(kWidth - 1) / kWidth;
        const Picture narrower = Draw();
        ASSERT_LT(gl_.renderer->stats().renderScale, 1);
        // Blocks of 8 x 8 pixels: the narrower view's upscale moves edges by up to a pixel.
        constexpr int kBlock = 8;
        int apart = 0, blocks = 0;
        for (int by = 0; by + kBlock <= kHeight; by += kBlock)
            for (int bx = 0; bx + kBlock <= kWidth; bx += kBlock, ++blocks) {
                int sum[2][3] = {};
                for (int y = by; y < by + kBlock; ++y)
                    for (int x = bx; x < bx + kBlock; ++x)
                        for (int c = 0; c < 3; ++c) {
                            sum[0][c] += full.At(x, y)[c];
                            sum[1][c] += narrower.At(x, y)[c];
                        }
                int d = 0;
                for (int c = 0; c < 3; ++c) d += std::abs(sum[0][c] - sum[1][c]);
                if (d > 3 * 12 * kBlock * kBlock) ++apart;
            }
        EXPECT_LT(apart, blocks / 100) << "blocks more than 12 levels a channel apart";
    }
    s = saved;
}

// Each upscale (whole pixels or smooth, one to one at the window's size) keeps the view's
// colours channel for channel: software GL keeps the view in BGRA byte order for its fast copy,
// and a copy that read it as RGBA would swap red and blue. With nothing in view the picture is
// the camera's background, a warm orange here.
TEST_P(RenderView, TheUpscaleKeepsTheViewsColoursChannelForChannel) {
    for (auto* m : world_->FindObjectsByType<engine::MeshRenderer>()) m->SetEnabled(false);
    for (auto* t : world_->FindObjectsByType<engine::WorldText>()) t->SetEnabled(false);
    const engine::Color orange{0.8f, 0.4f, 0.1f, 1};
    for (auto* c : world_->FindObjectsByType<engine::Camera>()) c->background = orange;
    engine::RenderSettings& s = gl_.renderer->settings;
    const engine::RenderSettings saved = s;
    s.quality = engine::GraphicsQuality::Auto;
    s.effects = engine::QualityProfile{};
    struct Case {
        engine::QualityLevel level;
        float scale;
    };
    for (Case c : {Case{engine::QualityLevel::Low, 0.45f}, Case{engine::QualityLevel::High, 0.45f},
                   Case{engine::QualityLevel::Low, 1.0f}}) {
        SCOPED_TRACE(std::string(engine::QualityLevelName(c.level)) + " at " +
                     std::to_string(c.scale));
        s.autoLevel = c.level;
        s.renderScale = c.scale;
        const Picture p = Draw();
        const uint8_t want[3] = {uint8_t(std::lround(orange.r * 255)),
                                 uint8_t(std::lround(orange.g * 255)),
                                 uint8_t(std::lround(orange.b * 255))};
        // The UI (the touch controls, a label) covers a little of it.
        const int background = p.Count(p.whole(), [&](const uint8_t* px) {
            return std::abs(px[0] - want[0]) <= 2 && std::abs(px[1] - want[1]) <= 2 &&
                   std::abs(px[2] - want[2]) <= 2;
        });
        EXPECT_GT(background, p.width * p.height * 7 / 10);
    }
    s = saved;
}

TEST_P(RenderView, OutlineGlowsAroundTheItemOnlyWhileEnabled) {
    engine::Outline& outline = FirstOutline();
    const engine::Color c = outline.color;
    auto outlineLike = [c](const uint8_t* p) {
        return std::abs(p[0] - c.r * 255) < 60 && std::abs(p[1] - c.g * 255) < 60 &&
               std::abs(p[2] - c.b * 255) < 70;
    };
    engine::Rect item = ScreenBounds(outline.gameObject());
    ASSERT_GT(item.width, 4) << "the outlined item is not in view";
    engine::Rect ring = Grow(item, 10);

    Picture on = Draw();
    outline.SetOn(false);
    Picture off = Draw();

    int glowOn = on.Count(ring, outlineLike);
    int glowOff = off.Count(ring, outlineLike);
    EXPECT_GT(glowOn, 40);
    EXPECT_LT(glowOff, glowOn / 10);
    // Nothing changes away from the item.
    int elsewhere = on.Count(on.whole(), [&](int x, int y) {
        return !ring.Contains({float(x), float(y)}) && Difference(on.At(x, y), off.At(x, y)) > 12;
    });
    EXPECT_LT(elsewhere, 20);
}

TEST_P(RenderView, PromptTextIsDrawnInsideItsLabel) {
    engine::Label& prompt = FirstPrompt();
    engine::Rect r = prompt.ScreenRect({float(kWidth), float(kHeight)});
    Picture with = Draw();
    std::string text = prompt.text;
    prompt.SetText("");
    Picture without = Draw();

    int area = int(r.width * r.height);
    int inked = with.Count(r, White);
    EXPECT_GT(inked, 25) << "no bright text in the label's rectangle";
    EXPECT_LT(inked, area / 3) << "a filled block rather than letters";
    EXPECT_LE(without.Count(r, White), 2) << "the brightness there is not the text";
    // Small and clean: the letters stay within the label's height.
    engine::Rect above{r.x, r.y - r.height, r.width, r.height};
    EXPECT_LE(with.Count(above, White) - without.Count(above, White), 2);
}

// A title card faded out keeps its text; its glyphs would still cost their pixels each frame.
TEST_F(RenderRoom, ALabelFadedToNothingDrawsNoGlyphs) {
    engine::Label& prompt = FirstPrompt();
    Draw();
    const int shown = gl_.renderer->stats().uiQuads;
    prompt.color.a = 0;
    Draw();
    const int faded = gl_.renderer->stats().uiQuads;
    prompt.SetText("");
    Draw();
    const int empty = gl_.renderer->stats().uiQuads;
    EXPECT_GT(shown, empty) << "the label's glyphs should be counted while it shows";
    EXPECT_EQ(faded, empty) << "a label faded to nothing still drew its glyphs";
}

TEST_P(RenderView, TouchControlsShowWhileTheCursorIsLocked) {
    ASSERT_EQ(world_->input().cursorLockState, engine::CursorLockMode::Locked)
        << "the scene should lock the cursor as the game does while walking";
    auto& touch = engine::TouchControls::Of(*world_);
    Picture shown = Draw();
    world_->input().cursorLockState = engine::CursorLockMode::None;
    Picture hidden = Draw();

    engine::TouchControls::Layout l = touch.layout();
    struct Case {
        const char* name;
        engine::Rect where;
        int minChanged;
    } cases[] = {{"move stick", Around(l.stick), 2000},
                 {"use", Around(l.use), 600},
                 {"drop", Around(l.drop), 300},
                 {"pause", Around(l.pause), 200}};
    for (const Case& c : cases) {
        int changed = shown.Count(c.where, [&](int x, int y) {
            return Difference(shown.At(x, y), hidden.At(x, y)) > 24;
        });
        EXPECT_GE(changed, c.minChanged) << c.name;
    }
}

TEST_F(RenderRoom, HeldItemDrawsOverTheWallsAndTheFadeBlacksOutOnlyTheView) {
    // A glowing box well behind the far wall: hidden on the world's layer, seen on the held one.
    engine::GameObject& box = world_->CreateObject("Probe");
    box.transform().SetPosition({0, 1.4f, -16});
    auto& mesh = box.AddComponent<engine::MeshRenderer>();
    mesh.material.color = {0, 0, 0, 1};
    mesh.material.emissionColor = {0, 1, 0, 1};
    mesh.material.emissionIntensity = 4;
    mesh.material.EnableKeyword("_EMISSION");
    auto green = [](const uint8_t* p) { return p[1] > 150 && p[0] < 120 && p[2] < 120; };

    EXPECT_LT(Draw().Count({0, 0, kWidth, kHeight}, green), 5);
    box.SetLayer(engine::kHeldItemLayer);
    EXPECT_GT(Draw().Count({0, 0, kWidth, kHeight}, green), 200);

    // A cutscene frees the cursor (no touch controls) and fades to black; the UI stays on top.
    world_->input().cursorLockState = engine::CursorLockMode::None;
    world_->GetFacility<engine::CutsceneSystem>().SetScreenFade(1);
    Picture black = Draw();
    std::vector<engine::Rect> widgets;
    for (auto* w : world_->FindObjectsByType<engine::Widget>())
        if (w->visible() && !dynamic_cast<engine::Canvas*>(w))
            widgets.push_back(Grow(w->ScreenRect({float(kWidth), float(kHeight)}), 2));
    int lit = black.Count(black.whole(), [&](int x, int y) {
        const uint8_t* p = black.At(x, y);
        if (p[0] + p[1] + p[2] <= 30) return false;
        return std::none_of(widgets.begin(), widgets.end(), [&](const engine::Rect& r) {
            return r.Contains({float(x), float(y)});
        });
    });
    EXPECT_EQ(lit, 0) << "the 3D view shows through the fade";
    engine::Rect prompt = FirstPrompt().ScreenRect({float(kWidth), float(kHeight)});
    EXPECT_GT(black.Count(prompt, White), 25) << "the UI draws over the fade";
}

TEST_F(RenderRoom, AModelDrawsWhereItStandsInItsOwnMaterials) {
    // The cafe's vending machine 2 m in front of the camera, a lamp beside the camera: its red
    // paint (the model's material, not the renderer's grey) covers the middle of the view, and
    // a wall hides it once it stands behind the room's far wall.
    const auto camera = Camera();
    ASSERT_TRUE(camera);
    const engine::Vector3 eye = camera->eye, forward = camera->forward;
    std::string error;
    auto model = LoadModel("vending_machine.glb", error);
    ASSERT_TRUE(model) << error;
    LampAbove(eye);
    engine::GameObject& machine = world_->CreateObject("Machine");
    machine.transform().SetPosition(eye + forward * 2.0f);
    machine.transform().SetLocalScale({0.8f, 1.9f, 0.8f});
    machine.AddComponent<engine::MeshRenderer>().model = model;
    auto red = [](const uint8_t* p) { return p[0] > 40 && p[0] > 2 * p[1] && p[0] > 2 * p[2]; };
    const engine::Rect middle{kWidth / 4.0f, 0, kWidth / 2.0f, float(kHeight)};
    const int seen = Draw().Count(middle, red);
    machine.GetComponent<engine::MeshRenderer>()->model = nullptr;  // a plain grey box
    const int box = Draw().Count(middle, red);
    machine.GetComponent<engine::MeshRenderer>()->model = model;
    machine.transform().SetPosition(eye + forward * 40.0f);
    const int behind = Draw().Count(middle, red);
    EXPECT_GT(seen, 2000);
    EXPECT_GT(seen, 10 * std::max(box, behind + 1)) << box << " " << behind;
}

TEST_F(RenderRoom, AFigureDrawsInThePoseItsAnimatorGivesIt) {
    // Morvane 1.6 m in front of the camera, facing it, a lamp beside the camera. Standing at
    // rest, then caught in its capture (arms up at the view): the skinned program bends the
    // figure, so the two pictures differ where the arms went; the same pose draws the same.
    const auto camera = Camera();
    ASSERT_TRUE(camera);
    const engine::Vector3 eye = camera->eye, forward = camera->forward;
    std::string error;
    auto model = LoadModel("morvane.glb", error);
    ASSERT_TRUE(model) << error;
    LampAbove(eye);
    engine::GameObject& figure = world_->CreateObject("Figure");
    const engine::Vector3 flat = glm::normalize(engine::Vector3(forward.x, 0, forward.z));
    figure.transform().SetPosition(eye + flat * 1.6f - engine::Vector3(0, 1.55f, 0));
    // Its front (-Z) towards the camera.
    figure.transform().SetRotation(engine::Quaternion(glm::vec3(0, std::atan2(flat.x, flat.z), 0)));
    figure.AddComponent<engine::MeshRenderer>().model = model;
    const Picture rest = Draw(), again = Draw();
    auto& animator = figure.AddComponent<engine::SkinnedAnimator>();
    world_->StepFrames(2, 1.0f / 60);
    animator.PlayCapture();
    world_->StepFrames(90, 1.0f / 60);
    ASSERT_GT(animator.weights().capture, 0.99f);
    const Picture caught = Draw();
    auto changed = [](const Picture& a, const Picture& b) {
        return a.Count(a.whole(),
                       [&](int x, int y) { return Difference(a.At(x, y), b.At(x, y)) > 60; });
    };
    EXPECT_EQ(changed(rest, again), 0);
    EXPECT_GT(changed(rest, caught), 3000);
}

TEST_F(RenderRoom, WorldTextShowsOnItsFaceOnlyAndWallsHideIt) {
    // A white word 1.5 m in front of the camera, read from the camera's side, lit by a lamp
    // beside the camera.
    engine::RenderScene probe;
    probe.Gather(*world_, float(kWidth) / kHeight);
    ASSERT_TRUE(probe.view().hasCamera);
    const engine::Matrix4 pose = glm::inverse(probe.view().view);
    const engine::Vector3 eye(pose[3]), forward = -engine::Vector3(pose[2]);
    engine::GameObject& sign = world_->CreateObject("Sign");
    sign.transform().SetPositionAndRotation(eye + forward * 1.5f, engine::Quaternion(pose));
    auto& text = sign.AddComponent<engine::WorldText>();
    text.text = "lecci\xC3\xB3n";
    text.size = 0.12f;
    engine::GameObject& lamp = world_->CreateObject("Sign Lamp");
    lamp.transform().SetPosition(eye + forward * 0.5f);
    lamp.AddComponent<engine::Light>().intensity = 3;

    // Where the word should be on screen: a little wider than its letters.
    const engine::Matrix4 vp = probe.view().projection * probe.view().view;
    auto onScreen = [&](float x, float y) {
        engine::Vector4 c =
            vp * sign.transform().localToWorldMatrix() * engine::Vector4(x, y, 0, 1);
        return engine::Vector2((c.x / c.w * 0.5f + 0.5f) * kWidth,
                               (0.5f - c.y / c.w * 0.5f) * kHeight);
    };
    const engine::Vector2 a = onScreen(-0.3f, -0.08f), b = onScreen(0.3f, 0.08f);
    const engine::Rect where{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x),
                             std::abs(b.y - a.y)};

    Picture with = Draw();
    const int drawsWith = gl_.renderer->stats().drawCalls;
    text.SetEnabled(false);
    Picture without = Draw();
    const int drawsWithout = gl_.renderer->stats().drawCalls;
    text.SetEnabled(true);
    auto changed = [&](const Picture& p, engine::Rect r) {
        return p.Count(r,
                       [&](int x, int y) { return Difference(p.At(x, y), without.At(x, y)) > 60; });
    };
    const int inked = changed(with, where);
    EXPECT_GT(inked, 300) << "the word is not drawn";
    EXPECT_LT(inked, int(where.width * where.height) / 2) << "a block rather than letters";
    EXPECT_LE(changed(with, with.whole()) - inked, 5) << "ink outside the word's place";
    EXPECT_EQ(drawsWith, drawsWithout + 1) << "all the glyphs in one draw";

    // Turned away from the camera it shows nothing; behind a wall neither.
    sign.transform().SetRotation(engine::Quaternion(pose) * engine::AngleAxis(180, {0, 1, 0}));
    EXPECT_LE(changed(Draw(), with.whole()), 5) << "the text shows from behind";
    sign.transform().SetRotation(engine::Quaternion(pose));
    engine::GameObject& wall = world_->CreateObject("Wall");
    wall.transform().SetPositionAndRotation(eye + forward * 1.2f, engine::Quaternion(pose));
    wall.transform().SetLocalScale({2, 2, 0.05f});
    wall.AddComponent<engine::MeshRenderer>().material.color = {0.1f, 0.1f, 0.1f,
                                                                1};  // unlike the ink
    Picture walled = Draw();
    text.SetEnabled(false);
    Picture bareWall = Draw();
    EXPECT_LE(walled.Count(walled.whole(),
                           [&](int x, int y) {
                               return Difference(walled.At(x, y), bareWall.At(x, y)) > 60;
                           }),
              5)
        << "the wall in front does not hide the text";
    EXPECT_GT(with.Count(where, [&](int x, int y) { return White(with.At(x, y)); }), 100)
        << "white letters under a lamp read white";
}

TEST_F(RenderRoom, LightmapRebakesOnEachRefreshRequest) {
    Draw();
    uint64_t baked = gl_.renderer->stats().ambientBakes;
    Draw();
    EXPECT_EQ(gl_.renderer->stats().ambientBakes, baked);
    world_->GetFacility<engine::Lightmapper>().RequestFullRefresh();
    Draw();
    EXPECT_EQ(gl_.renderer->stats().ambientBakes, baked + 1);
}

TEST_F(RenderRoom, PassTimesAreKeptOnlyWhileAsked) {
    using engine::RenderPassId;
    auto ms = [&](RenderPassId p) { return gl_.renderer->stats().passMs[int(p)]; };
    gl_.renderer->settings.timePasses = true;
    Draw();
    for (RenderPassId p : {RenderPassId::Depth, RenderPassId::Lit, RenderPassId::Canvases})
        EXPECT_GT(ms(p), 0) << engine::RenderPassName(p);
    gl_.renderer->settings.timePasses = false;
    Draw();
    for (int p = 0; p < int(RenderPassId::Count); ++p)
        EXPECT_EQ(ms(RenderPassId(p)), 0) << engine::RenderPassName(RenderPassId(p));
}

TEST_F(RenderRoom, GraphicsQualitySetsTheViewsShareOfTheWindowUnlessTheScaleIsGiven) {
    using engine::GraphicsQuality;
    auto scaleAt = [&](GraphicsQuality q, float renderScale) {
        gl_.renderer->settings.quality = q;
        gl_.renderer->settings.renderScale = renderScale;
        Draw();
        return gl_.renderer->stats().renderScale;
    };
    const float automatic = scaleAt(GraphicsQuality::Auto, 0);
    EXPECT_NEAR(scaleAt(GraphicsQuality::Low, 0), std::max(automatic * 0.6f, 0.25f), 0.01f);
    EXPECT_FLOAT_EQ(scaleAt(GraphicsQuality::High, 0), 1);
    EXPECT_NEAR(scaleAt(GraphicsQuality::Low, 0.8f), 0.8f, 0.01f) << "--render-scale wins";
    scaleAt(GraphicsQuality::Auto, 0);
}

TEST_F(RenderRoom, ABuildingOfHundredsOfBoxesStaysWithinTheDrawCallBudget) {
    // Rooms of walls, floors and furniture in six materials, lamps everywhere.
    const engine::Color colours[] = {{0.4f, 0.45f, 0.4f, 1},  {0.3f, 0.3f, 0.28f, 1},
                                     {0.25f, 0.2f, 0.15f, 1}, {0.2f, 0.22f, 0.25f, 1},
                                     {0.5f, 0.1f, 0.1f, 1},   {0.1f, 0.1f, 0.1f, 0.5f}};
    const engine::MeshShape shapes[] = {engine::MeshShape::Box, engine::MeshShape::Box,
                                        engine::MeshShape::Cylinder, engine::MeshShape::Sphere};
    for (int i = 0; i < 480; ++i) {
        engine::GameObject& go = world_->CreateObject("Block " + std::to_string(i));
        go.transform().SetPosition(
            {float(i % 24) * 1.6f - 19, float(i / 24 % 3), -float(i / 72) * 3 - 2});
        auto& r = go.AddComponent<engine::MeshRenderer>();
        r.mesh = shapes[i % 4];
        r.material.color = colours[i % 6];
        r.isStatic = true;
    }
    for (int i = 0; i < 30; ++i) {
        engine::GameObject& go = world_->CreateObject("Lamp " + std::to_string(i));
        go.transform().SetPosition({float(i % 6) * 6 - 15, 2.6f, -float(i / 6) * 5});
        go.AddComponent<engine::Light>();
    }
    world_->GetFacility<engine::Lightmapper>().RequestFullRefresh();
    Draw();
    const engine::RenderStats& s = gl_.renderer->stats();
    EXPECT_GE(s.instances, 300) << "most blocks lie in view; those behind the camera are left out";
    EXPECT_LE(s.drawCalls, 300);
    // Five kinds (box, cylinder and sphere; boxes and spheres also blended), each split by
    // light set up to the cap.
    EXPECT_LE(s.batches, 5 * engine::kMaxLightSetsPerKind)
        << "batches split by more than mesh, texture, blending and light set";
    EXPECT_EQ(s.lights, engine::kMaxViewLights);
    EXPECT_GE(s.lightCandidates, 30);
}

TEST_F(RenderRoom, TexturesThatDoNotLoadOrPassTheBudgetDrawWhiteWithOneWarningNamingThem) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("abismo_textures_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string notes = std::string(ABISMO_SOURCE_DIR) + "/assets/textures/notes/";
    fs::copy_file(notes + "motto.png", dir / "a.png", fs::copy_options::overwrite_existing);
    fs::copy_file(notes + "day_one.png", dir / "b.png", fs::copy_options::overwrite_existing);
    {  // a header asking for 8192 x 8192 pixels in a few dozen bytes
        std::ofstream f(dir / "huge.png", std::ios::binary);
        const unsigned char png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0,
                                     13,   'I', 'H', 'D', 'R',  0,    0,    0x20, 0, 0, 0,
                                     0x20, 0,   8,   6,   0,    0,    0,    0,    0, 0, 0};
        f.write(reinterpret_cast<const char*>(png), sizeof png);
    }
    engine::LogCapture log;
    engine::ImageFile a;
    std::string error;
    ASSERT_TRUE(a.Load((dir / "a.png").string(), error)) << error;
    const size_t oneTexture = size_t(a.width()) * size_t(a.height()) * 4 * 4 / 3;
    {
        engine::gl::TextureCache textures(dir.string(), oneTexture + oneTexture / 2);
        const GLuint white = textures.White();
        const GLuint first = textures.Get("a.png");
        EXPECT_NE(first, white);
        EXPECT_EQ(textures.Get("a.png"), first);  // loaded once
        EXPECT_EQ(textures.bytes(), oneTexture);
        for (int frame = 0; frame < 2; ++frame) {
            EXPECT_EQ(textures.Get("b.png"), white);     // past the budget
            EXPECT_EQ(textures.Get("huge.png"), white);  // refused by its header
        }
        EXPECT_LE(textures.bytes(), oneTexture + oneTexture / 2);
    }
    EXPECT_EQ(log.Count("b.png"), 1);
    EXPECT_TRUE(log.Contains("MiB the textures may take"));
    EXPECT_EQ(log.Count("huge.png"), 1);
    EXPECT_TRUE(log.Contains("bytes can hold"));
    fs::remove_all(dir);
}

}  // namespace
