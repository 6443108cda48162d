// The look of the first cell as a player sees it on waking, drawn through the GL renderer and
// compared with a committed reference picture. The comparison tolerates what differs from one
// driver or build to another (a few levels here and there, a stray pixel at an edge) and fails on
// what a player would notice: a lamp out, the view moved, a wall or a prop gone or recoloured.
//
// When the look changes on purpose, redraw the reference and commit it:
//     tools/screenshots/update_render_reference.sh
// (it runs this test with ABISMO_UPDATE_REFERENCE=1, which writes the picture instead of
// comparing).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/scene_manager.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/render/gl_renderer.h"
#include "platform/render/image_file.h"
#include "platform/render/light.h"
#include "platform/ui/ui_system.h"
#include "render/gl_test_display.h"

namespace {

constexpr int kWidth = 640, kHeight = 360;
constexpr const char* kReference = "tests/render/reference/first_cell.png";
// After the wake-up (the player stands from frame 253 on), before anything else moves in view.
constexpr int kFrames = 280;
// The view: from the cell's door towards the bunk, the note on the wall and the can.
const engine::Vector3 kViewAt{-16.45f, 2.1f, -10.8f};
const engine::Vector3 kViewTurn{-22, 38, 0};  // pitch, yaw, roll in degrees

// How far two pictures lie apart, block by block: each is first averaged over blocks of
// kBlock x kBlock pixels, so grain, dithering and a driver's rounding at an edge average out while
// a lamp out or a moved view still shows. The figures: the mean difference of a block's channel
// (0..255), and the share of blocks whose largest channel difference is past kFarApart.
constexpr int kBlock = 4;
constexpr int kFarApart = 12;
struct Difference {
    double meanError = 0;
    double farShare = 0;
};

std::vector<double> Blocks(const std::vector<uint8_t>& rgba) {
    const int bw = kWidth / kBlock, bh = kHeight / kBlock;
    std::vector<double> out(size_t(bw) * bh * 3, 0.0);
    for (int y = 0; y < bh * kBlock; ++y)
        for (int x = 0; x < bw * kBlock; ++x)
            for (int c = 0; c < 3; ++c)
                out[(size_t(y / kBlock) * bw + x / kBlock) * 3 + c] +=
                    rgba[(size_t(y) * kWidth + x) * 4 + c] / double(kBlock * kBlock);
    return out;
}

Difference Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    const std::vector<double> ba = Blocks(a), bb = Blocks(b);
    Difference d;
    const size_t blocks = ba.size() / 3;
    double sum = 0;
    size_t far = 0;
    for (size_t i = 0; i < blocks; ++i) {
        double most = 0;
        for (int c = 0; c < 3; ++c) {
            const double e = std::abs(ba[i * 3 + c] - bb[i * 3 + c]);
            sum += e;
            most = std::max(most, e);
        }
        if (most > kFarApart) ++far;
    }
    d.meanError = sum / double(blocks * 3);
    d.farShare = double(far) / double(blocks);
    return d;
}

// Within these the picture is the reference; a lamp out or the view turned by two degrees lies
// past them, grain of four levels on every channel of every pixel well within (see the table).
constexpr double kMaxMeanError = 0.8;
constexpr double kMaxFarShare = 0.002;

bool Matches(const Difference& d) {
    return d.meanError <= kMaxMeanError && d.farShare <= kMaxFarShare;
}

class ReferenceView : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        gl_.Open(kWidth, kHeight);
        if (!gl_.renderer) return;
        gl_.renderer->settings.renderScale = 1;  // the whole picture, whatever the GPU
        gl_.renderer->settings.quality = engine::GraphicsQuality::High;  // whatever Auto would pick
    }
    static void TearDownTestSuite() { gl_.Close(); }

    void SetUp() override {
        if (!gl_.renderer) GTEST_SKIP() << "no GL ES 3.0 context: " << gl_.why;
        world_ = std::make_unique<engine::World>();
        std::string error;
        ASSERT_TRUE(engine::SceneManager::LoadSceneFileNow(
            *world_, std::string(ABISMO_SOURCE_DIR) + "/assets/scenes/game.json", -1, error))
            << error;
        world_->StepFrames(kFrames, 1.0f / 60);
        // A picture of the room, not of the HUD: it gives way as to a cutscene.
        world_->GetFacility<engine::UISystem>().TakeScreen();
        camera_ = world_->FindFirstObjectByType<engine::Camera>();
        ASSERT_NE(camera_, nullptr);
    }

    std::vector<uint8_t> Draw(const engine::Vector3& at, const engine::Vector3& turn) {
        camera_->transform().SetPositionAndRotation(at, engine::EulerToQuaternion(turn));
        gl_.renderer->Render(*world_, kWidth, kHeight);
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        gl_.renderer->ReadPixels(rgba, w, h);
        EXPECT_EQ(w, kWidth);
        EXPECT_EQ(h, kHeight);
        return rgba;
    }

    static test::GlSuite gl_;
    std::unique_ptr<engine::World> world_;
    engine::Camera* camera_ = nullptr;
};

test::GlSuite ReferenceView::gl_;

TEST_F(ReferenceView, TheFirstCellLooksAsItsReference) {
    const std::string path = std::string(ABISMO_SOURCE_DIR) + "/" + kReference;
    if (const char* update = std::getenv("ABISMO_UPDATE_REFERENCE"); update && *update == '1') {
        Draw(kViewAt, kViewTurn);
        std::string error;
        ASSERT_TRUE(gl_.renderer->SaveScreenshot(path, error)) << error;
        GTEST_SKIP() << "wrote " << path << "; commit it with the change of look";
    }
    engine::ImageFile reference;
    std::string error;
    ASSERT_TRUE(reference.Load(path, error))
        << error << " (tools/screenshots/update_render_reference.sh draws it)";
    ASSERT_EQ(reference.width(), kWidth);
    ASSERT_EQ(reference.height(), kHeight);

    engine::Light* cellLamp = nullptr;
    if (engine::GameObject* lamp = world_->Find("Lamps/Cell 1 Lamp/Light"))
        cellLamp = lamp->GetComponent<engine::Light>();
    ASSERT_NE(cellLamp, nullptr);
    // Noise of up to `levels` on every channel, as film grain or a driver's dithering gives.
    auto grain = [](std::vector<uint8_t>& rgba, int levels) {
        uint32_t state = 12345;
        for (size_t i = 0; i < rgba.size(); ++i) {
            if (i % 4 == 3) continue;
            state = state * 1664525u + 1013904223u;
            const int noise = int(state >> 16) % (2 * levels + 1) - levels;
            rgba[i] = uint8_t(std::clamp(int(rgba[i]) + noise, 0, 255));
        }
    };
    struct Case {
        const char* what;
        std::function<void()> change, undo;
        engine::Vector3 turn;
        int grainLevels;
        bool matches;
    };
    const Case cases[] = {
        {"the view as it is", [] {}, [] {}, kViewTurn, 0, true},
        {"drawn a second time (nothing left over from the last frame)", [] {}, [] {}, kViewTurn, 0,
         true},
        {"with grain of four levels", [] {}, [] {}, kViewTurn, 4, true},
        {"the cell's lamp out", [&] { cellLamp->SetEnabled(false); },
         [&] { cellLamp->SetEnabled(true); }, kViewTurn, 0, false},
        {"the view turned two degrees", [] {}, [] {}, kViewTurn + engine::Vector3{0, 2, 0}, 0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        std::vector<uint8_t> picture = Draw(kViewAt, c.turn);
        c.undo();
        if (c.grainLevels) grain(picture, c.grainLevels);
        const Difference d = Compare(picture, reference.rgba());
        EXPECT_EQ(Matches(d), c.matches)
            << "mean error " << d.meanError << " (at most " << kMaxMeanError << "), "
            << d.farShare * 100 << "% of the pixels far apart (at most " << kMaxFarShare * 100
            << "%); if the look changed on purpose: tools/screenshots/update_render_reference.sh";
    }
}

// Rooms leave out only what walls hide: from doorways, the corridors and the cells, the picture
// with the level's rooms and portals is the one drawn with every room out of play, and from
// somewhere it draws less.
TEST_F(ReferenceView, RoomsLeaveOutOnlyWhatTheWallsHide) {
    engine::GameObject* rooms = world_->Find("Rooms");
    ASSERT_NE(rooms, nullptr);
    struct Pose {
        const char* where;
        engine::Vector3 at, turn;
    };
    const Pose poses[] = {
        {"the first cell, towards its door", {-18.6f, 1.6f, -13.6f}, {0, 190, 0}},
        {"the first cell's doorway, out across the walkway", {-18, 1.6f, -10.6f}, {0, 150, 0}},
        {"the walkway, east to the cell corridor", {-19, 1.6f, -9.2f}, {0, -90, 0}},
        {"the cell corridor, into the main corridor", {-5, 1.6f, -11}, {-5, 180, 0}},
        {"the main corridor from its west end", {-19, 1.6f, -6}, {0, -90, 0}},
        {"the main corridor, into the lobby", {13, 1.6f, -6.5f}, {-10, 180, 0}},
        {"the cafe, towards the corridor", {-16, 1.6f, 5}, {0, 15, 0}},
    };
    int fewer = 0;
    for (const Pose& p : poses) {
        SCOPED_TRACE(p.where);
        rooms->SetActive(true);
        const std::vector<uint8_t> culled = Draw(p.at, p.turn);
        const int culledInstances = gl_.renderer->stats().instances;
        rooms->SetActive(false);
        const std::vector<uint8_t> whole = Draw(p.at, p.turn);
        const int wholeInstances = gl_.renderer->stats().instances;
        rooms->SetActive(true);
        const Difference d = Compare(culled, whole);
        // The same renderer drawing the same visible surfaces: not a block far apart, where the
        // reference's bar would let a small prop go missing.
        EXPECT_EQ(d.farShare, 0) << "mean error " << d.meanError;
        EXPECT_LE(d.meanError, 0.1);
        EXPECT_LE(culledInstances, wholeInstances);
        if (culledInstances < wholeInstances) ++fewer;
    }
    EXPECT_GE(fewer, 5);
}

}  // namespace
