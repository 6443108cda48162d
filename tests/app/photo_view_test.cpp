// Pictures from a set pose: the --view text read or refused, the camera drawn from the pose (in
// the world, or in a walking figure's own frame) and given back to the game untouched.
#include "app/photo_view.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/testing/headless_world.h"
#include "platform/ui/ui_system.h"

namespace {

using engine::Quaternion;
using engine::Vector3;

void ExpectNear(const Vector3& got, const Vector3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
}

TEST(PhotoView, ReadsAPoseOrRefusesIt) {
    struct Case {
        const char* text;
        bool ok;
        Vector3 position;
        float yaw, pitch;
        const char* relativeTo;
    };
    const Case cases[] = {
        {"1,2,3,90,-10", true, {1, 2, 3}, 90, -10, ""},
        {"-18.5,1.6,-12,200,0", true, {-18.5f, 1.6f, -12}, 200, 0, ""},
        {"0,1.9,-1.4,180,5@Morvane", true, {0, 1.9f, -1.4f}, 180, 5, "Morvane"},
        {"0,0,0,0,0@Level/Lobby Lamp", true, {0, 0, 0}, 0, 0, "Level/Lobby Lamp"},
        {"1,2,3,90", false},      // no pitch
        {"1,2,3,90,0,0", false},  // one number too many
        {"1,2,,90,0", false},     // an empty number
        {"1,2,3,90,0@", false},   // an empty object path
        {"1,2,3,nan,0", false},   // the view would be NaN from then on
        {"1,2,3,0,inf", false},
        {"1,2,3,0,95", false},  // past straight up: the picture would be upside down
        {"1,2,3x,0,0", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        app::PhotoView view;
        view.yaw = 12345;  // a refused text leaves the view as it was
        std::string error;
        ASSERT_EQ(app::PhotoView::Parse(c.text, view, error), c.ok) << error;
        if (!c.ok) {
            EXPECT_NE(error.find(c.text), std::string::npos) << error;
            EXPECT_EQ(view.yaw, 12345);
            continue;
        }
        ExpectNear(view.position, c.position);
        EXPECT_EQ(view.yaw, c.yaw);
        EXPECT_EQ(view.pitch, c.pitch);
        EXPECT_EQ(view.relativeTo, c.relativeTo);
    }
}

class PhotoViewWorld : public ::testing::Test {
protected:
    void SetUp() override {
        // A player whose head carries the camera, and a figure that stands turned somewhere.
        player_ = &world_.SpawnObject("Player");
        player_->transform().SetLocalPosition({-18, 0.9f, -13});
        player_->transform().SetLocalEulerAngles({0, 190, 0});
        head_ = &world_.Spawn<engine::Camera>("Head", &player_->transform());
        head_->transform().SetLocalPosition({0, 0.7f, 0});
        head_->transform().SetLocalEulerAngles({-8, 5, 3});
        figure_ = &world_.SpawnObject("Figure");
        figure_->transform().SetLocalPosition({10, 0, -6});
        figure_->transform().SetLocalEulerAngles({0, 90, 0});
        world_.StartScene();
    }

    app::PhotoView View(const char* text) {
        app::PhotoView view;
        std::string error;
        EXPECT_TRUE(app::PhotoView::Parse(text, view, error)) << error;
        return view;
    }

    engine::UISystem& ui() { return world_.GetFacility<engine::UISystem>(); }

    engine::testing::HeadlessWorld world_;
    engine::GameObject* player_ = nullptr;
    engine::Camera* head_ = nullptr;
    engine::GameObject* figure_ = nullptr;
};

TEST_F(PhotoViewWorld, TheCameraStandsAtTheViewWhileItLastsThenWhereTheGameHadIt) {
    const Vector3 gameLocal = head_->transform().localPosition();
    const Quaternion gameRotation = head_->transform().localRotation();
    const Vector3 gameWorld = head_->transform().position();
    struct Case {
        const char* text;
        Vector3 position;  // of the camera, in the world
        Vector3 forward;   // where it looks
    };
    const Case cases[] = {
        {"1,2,3,0,0", {1, 2, 3}, {0, 0, -1}},
        {"1,2,3,90,0", {1, 2, 3}, {-1, 0, 0}},  // 90 turns from north to west
        {"1,2,3,0,90", {1, 2, 3}, {0, 1, 0}},   // straight up
        // In the figure's frame: it faces west (-X), so 1.5 m ahead of it is 1.5 m west, and a
        // view turned 180 looks back at it, east.
        {"0,1.8,-1.5,180,0@Figure", {8.5f, 1.8f, -6}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        {
            app::PhotoViewScope scope(world_, View(c.text));
            ASSERT_TRUE(scope.placed());
            ExpectNear(head_->transform().position(), c.position);
            ExpectNear(head_->transform().forward(), c.forward);
            EXPECT_TRUE(ui().cutsceneOwnsScreen()) << "the HUD gives way to the picture";
        }
        EXPECT_FALSE(ui().cutsceneOwnsScreen());
        ExpectNear(head_->transform().localPosition(), gameLocal);
        ExpectNear(head_->transform().position(), gameWorld);
        EXPECT_NEAR(std::abs(glm::dot(head_->transform().localRotation(), gameRotation)), 1.0f,
                    1e-5f);
    }
    // A cutscene that owns the screen keeps it after a picture taken while it plays.
    ui().TakeScreen();
    { app::PhotoViewScope scope(world_, View("1,2,3,0,0")); }
    EXPECT_TRUE(ui().cutsceneOwnsScreen());
}

TEST_F(PhotoViewWorld, AViewOfAnObjectThatIsNotThereLeavesTheGamesCamera) {
    const Vector3 gameWorld = head_->transform().position();
    struct Case {
        const char* what;
        const char* text;
        bool hideFigure, disableCamera;
    };
    const Case cases[] = {
        {"no such object", "0,1.8,-1.5,180,0@Nobody", false, false},
        {"the object is inactive", "0,1.8,-1.5,180,0@Figure", true, false},
        {"no enabled camera", "1,2,3,0,0", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        figure_->SetActive(!c.hideFigure);
        head_->SetEnabled(!c.disableCamera);
        {
            app::PhotoViewScope scope(world_, View(c.text));
            EXPECT_FALSE(scope.placed());
            EXPECT_FALSE(ui().cutsceneOwnsScreen()) << "the game's frame, with its HUD";
            ExpectNear(head_->transform().position(), gameWorld);
        }
        ExpectNear(head_->transform().position(), gameWorld);
        figure_->SetActive(true);
        head_->SetEnabled(true);
    }
}

}  // namespace
