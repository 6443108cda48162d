// What a frame leaves out for lying behind walls: from a camera in a room, only the rooms seen
// through portals (and, in them, what shows through the opening) are drawn; what lies in no
// room is always drawn, and a camera in no room draws all its view reaches. No GL needed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_scene.h"
#include "platform/render/visibility_portal.h"
#include "platform/render/visibility_room.h"
#include "platform/render/world_text.h"
#include "platform/testing/headless_world.h"

namespace {

using engine::Vector3;

// Three rooms of 10 x 10 m, 3 m high. The hall (where the camera usually stands), the side room
// north of it through a doorway in the middle of their wall, and the back room east of the side
// room, joined to it by a doorway at its far end and to the hall by nothing. Seen from the hall
// looking north, the back room lies well inside the view, behind the wall.
class VisibilityRooms : public ::testing::Test {
protected:
    void SetUp() override {
        Room("Hall", {0, 1.5f, 0});
        Room("Side", {0, 1.5f, -10});
        Room("Back", {10, 1.5f, -10});
        Portal("Hall Door", {0, 1, -5}, {1, 2, 0.2f}, "Hall", "Side");
        Portal("Back Door", {5, 1, -14}, {0.2f, 2, 1}, "Side", "Back");
        camera_ =
            &world_.Spawn<engine::Camera>("Camera", [](engine::Camera& c) { c.fieldOfView = 60; });
        Marker("Side Seen", {0, 1, -10});     // on the line through the hall's doorway
        Marker("Side Aside", {3, 1, -9});     // in view, but not through the doorway
        Marker("Back Box", {8, 1, -8});       // in view, behind the wall
        Marker("Back Seen", {10, 1, -14});    // in line with the back room's doorway
        Marker("Outdoors", {-20, 1, -20});    // in no room, in view
        Marker("Hall Chair", {1, 0.5f, -2});  // in the camera's room
        world_.StartScene();
    }
    void Room(const std::string& name, Vector3 centre) {
        engine::GameObject& go = world_.SpawnObject(name);
        go.transform().SetLocalPosition(centre);
        world_.AddTo<engine::VisibilityRoom>(go, [](engine::VisibilityRoom& r) {
            r.size = {10, 3, 10};
        });
        rooms_.push_back(&go);
    }
    void Portal(const std::string& name, Vector3 at, Vector3 size, const std::string& a,
                const std::string& b) {
        auto find = [&](const std::string& n) {
            for (engine::GameObject* r : rooms_)
                if (r->name() == n) return r->GetComponent<engine::VisibilityRoom>();
            return static_cast<engine::VisibilityRoom*>(nullptr);
        };
        engine::GameObject& go = world_.SpawnObject(name);
        go.transform().SetLocalPosition(at);
        world_.AddTo<engine::VisibilityPortal>(go, [&](engine::VisibilityPortal& p) {
            p.size = size;
            p.roomA.Reset(find(a));
            p.roomB.Reset(find(b));
        });
    }
    // A small box; each marker has its own red, so a frame's instances name the markers drawn.
    engine::GameObject& Marker(const std::string& name, Vector3 at,
                               Vector3 scale = {0.4f, 0.4f, 0.4f}) {
        engine::GameObject& go = world_.SpawnObject(name);
        go.transform().SetLocalPosition(at);
        go.transform().SetLocalScale(scale);
        const float red = float(markers_.size() + 1) / 64;
        world_.AddTo<engine::MeshRenderer>(go, [&](engine::MeshRenderer& r) {
            r.mesh = engine::MeshShape::Box;
            r.material.color = {red, 0, 0, 1};
        });
        markers_.push_back({name, red});
        return go;
    }
    // The markers the frame draws, by name, sorted.
    std::vector<std::string> Drawn(Vector3 at, Vector3 turn = {0, 0, 0}) {
        camera_->transform().SetPositionAndRotation(at, engine::EulerToQuaternion(turn));
        scene_.Gather(world_, 16.0f / 9);
        std::vector<std::string> names;
        for (const engine::RenderInstance& i : scene_.world().instances)
            for (const auto& [name, red] : markers_)
                if (i.color.r == red) names.push_back(name);
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<std::string> RoomsSeen() const {
        std::vector<std::string> names;
        for (const engine::VisibilityRoom* r : scene_.roomsSeen())
            names.push_back(r->gameObject().name());
        return names;
    }

    engine::testing::HeadlessWorld world_;
    engine::RenderScene scene_;
    engine::Camera* camera_ = nullptr;
    std::vector<engine::GameObject*> rooms_;
    std::vector<std::pair<std::string, float>> markers_;
};

using Names = std::vector<std::string>;

TEST_F(VisibilityRooms, WhatEachCameraSeesThroughThePortalsAndNotThroughWalls) {
    struct Case {
        const char* where;
        Vector3 at, turn;
        Names drawn, roomsSeen;  // rooms seen: the camera's own first
    };
    const Case cases[] = {
        {"in the hall, looking at the doorway: the side room through it, only what lines up with "
         "the opening; the back room lies behind the wall",
         {0, 1, 3},
         {0, 0, 0},
         {"Hall Chair", "Outdoors", "Side Seen"},
         {"Hall", "Side"}},
        {"in the hall, looking away from the doorway: the side room's doorway is out of view",
         {0, 1, 3},
         {0, 180, 0},
         {},
         {"Hall"}},
        {"in the doorway itself: all of the side room in view is seen",
         {0, 1, -5},
         {0, 0, 0},
         {"Side Aside", "Side Seen"},
         {"Hall", "Side", "Back"}},
        {"in the side room, looking east down it: the back room through its far doorway",
         {-4, 1, -13.5f},
         {0, -90, 0},
         {"Back Seen", "Side Aside", "Side Seen"},
         {"Side", "Back"}},
        {"in no room: everything the view reaches, walls or not",
         {0, 1, 20},
         {0, 0, 0},
         {"Back Box", "Back Seen", "Hall Chair", "Outdoors", "Side Aside", "Side Seen"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(Drawn(c.at, c.turn), c.drawn);
        EXPECT_EQ(RoomsSeen(), c.roomsSeen);
    }
}

TEST_F(VisibilityRooms, SomethingMovingIsDrawnByWhereItIsNowAcrossAPortalIncluded) {
    engine::GameObject& figure = Marker("Figure", {8, 1, -8}, {0.6f, 1.8f, 0.6f});
    struct Step {
        const char* where;
        Vector3 at;
        bool drawn;
    };
    const Step steps[] = {
        {"in the back room, behind the wall", {8, 1, -8}, false},
        {"in the side room, in line with the doorway", {0, 1, -9}, true},
        {"in the hall's doorway, half in either room", {0, 1, -5}, true},
        {"across the back room's doorway, out of the side room's part of the view",
         {5, 1, -14},
         false},
        {"back behind the wall", {8, 1, -8}, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.where);
        figure.transform().SetLocalPosition(s.at);
        const Names drawn = Drawn({0, 1, 3});
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "Figure"), s.drawn ? 1 : 0);
    }
    // From the side room the back room's doorway is in view: across it, the figure shows.
    figure.transform().SetLocalPosition({5, 1, -14});
    const Names drawn = Drawn({-4, 1, -13.5f}, {0, -90, 0});
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "Figure"), 1);
}

TEST_F(VisibilityRooms, RoomsOutOfPlayCullNothingAndTextsBehindWallsAreLeftOut) {
    engine::GameObject& sign = world_.SpawnObject("Sign");
    sign.transform().SetLocalPosition({8, 1, -8});  // in the back room, facing the camera
    world_.AddTo<engine::WorldText>(sign, [](engine::WorldText& t) {
        t.text = "EXIT";
        t.size = 0.2f;
    });
    Drawn({0, 1, 3});
    EXPECT_TRUE(scene_.world().texts.empty());
    // Without the back room the box and the sign lie in no room, and draw; without the portal
    // to the side room, the side room is not seen.
    world_.Find("Back")->SetActive(false);
    EXPECT_EQ(Drawn({0, 1, 3}),
              (Names{"Back Box", "Back Seen", "Hall Chair", "Outdoors", "Side Seen"}));
    EXPECT_EQ(scene_.world().texts.size(), 1u);
    world_.Find("Hall Door")->GetComponent<engine::VisibilityPortal>()->SetEnabled(false);
    EXPECT_EQ(Drawn({0, 1, 3}), (Names{"Back Box", "Back Seen", "Hall Chair", "Outdoors"}));
    EXPECT_EQ(RoomsSeen(), (Names{"Hall"}));
}

}  // namespace
