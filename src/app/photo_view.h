// photo_view.h — a fixed camera pose for pictures (--view): the frame is drawn from it while the
// game goes on from its own camera, so a screenshot frames a room, or a figure that walks the
// halls from a set offset, whatever the player is doing. A view reads "X,Y,Z,YAW,PITCH", metres
// and degrees (YAW 0 looks north along -Z, 90 west; PITCH up), optionally "@OBJECT": the pose is
// then in that object's own frame, wherever it stands when the frame is drawn.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/math.h"

namespace engine {
class Camera;
class UISystem;
class World;
}  // namespace engine

namespace app {

class PhotoView {
public:
    // False with a message naming the option on a malformed view.
    static bool Parse(std::string_view text, PhotoView& out, std::string& error);

    // The world pose of the view in `world`; false when its object is not there (gone, or not
    // yet loaded), and the frame is drawn from the game's own camera.
    bool Pose(const engine::World& world, engine::Vector3& position,
              engine::Quaternion& rotation) const;

    engine::Vector3 position{0, 0, 0};
    float yaw = 0, pitch = 0;
    std::string relativeTo;  // an object path, or empty for the world
};

// Moves the first enabled camera to a view for as long as it lives, then puts it back where the
// game had it: a frame drawn inside it comes from the view, the game never sees the move. The
// HUD and the touch controls give way meanwhile, as to a cutscene that owns the screen.
class PhotoViewScope {
public:
    PhotoViewScope(engine::World& world, const PhotoView& view);
    ~PhotoViewScope();
    PhotoViewScope(const PhotoViewScope&) = delete;
    PhotoViewScope& operator=(const PhotoViewScope&) = delete;

    bool placed() const { return camera_ != nullptr; }

private:
    engine::Camera* camera_ = nullptr;
    engine::UISystem* ui_ = nullptr;
    engine::Vector3 localPosition_{0, 0, 0};
    engine::Quaternion localRotation_{1, 0, 0, 0};
};

}  // namespace app
