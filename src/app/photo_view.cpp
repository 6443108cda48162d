/*
 * Reads a view's text into a PhotoView, works out its world pose, and holds a camera there for a
 * while. PhotoView::Parse stores the numbers and the object path without looking at a world; Pose
 * resolves them against one later, so the object need not exist when the text is read.
 * PhotoViewScope asks Pose once, on construction, and its destructor undoes the move; with no pose
 * or no enabled camera, both leave the camera and the UI as they are.
 */
#include "app/photo_view.h"

#include <cmath>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/number_text.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/render/camera.h"
#include "platform/ui/ui_system.h"

namespace app {

bool PhotoView::Parse(std::string_view text, PhotoView& out, std::string& error) {
    const std::string given(text);
    auto fail = [&] {
        error =
            "--view: '" + given + "' is not a view like X,Y,Z,YAW,PITCH or X,Y,Z,YAW,PITCH@OBJECT";
        return false;
    };
    PhotoView view;
    if (size_t at = text.find('@'); at != std::string_view::npos) {
        view.relativeTo = std::string(text.substr(at + 1));
        text = text.substr(0, at);
        if (view.relativeTo.empty()) return fail();
    }
    float numbers[5];
    for (int i = 0; i < 5; ++i) {
        const size_t comma = text.find(',');
        // The first four numbers must have a comma after them and the fifth must not: 1,2,3,4
        // fails at i = 3 and 1,2,3,4,5,6 at i = 4.
        if ((i < 4) != (comma != std::string_view::npos)) return fail();
        const std::string_view word = text.substr(0, comma);
        if (!engine::ParseNumber(word, numbers[i]) || !std::isfinite(numbers[i])) return fail();
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    if (std::abs(numbers[4]) > 90) return fail();  // past straight up or down the view flips
    view.position = {numbers[0], numbers[1], numbers[2]};
    view.yaw = numbers[3];
    view.pitch = numbers[4];
    out = view;
    return true;
}

bool PhotoView::Pose(const engine::World& world, engine::Vector3& worldPosition,
                     engine::Quaternion& worldRotation) const {
    const engine::Quaternion turn = engine::EulerToQuaternion({pitch, yaw, 0});
    if (relativeTo.empty()) {
        worldPosition = position;
        worldRotation = turn;
        return true;
    }
    const engine::GameObject* anchor = world.Find(relativeTo);
    if (!anchor || !anchor->activeInHierarchy()) return false;
    const engine::Transform& t = anchor->transform();
    worldPosition = t.position() + t.rotation() * position;  // its scale leaves the offset alone
    // The view's own turn applies first, within the object's frame, then the object's; swapped
    // factors would give another direction.
    worldRotation = t.rotation() * turn;
    return true;
}

PhotoViewScope::PhotoViewScope(engine::World& world, const PhotoView& view) {
    engine::Vector3 position;
    engine::Quaternion rotation;
    if (!view.Pose(world, position, rotation)) return;
    for (engine::Camera* camera : world.FindObjectsByType<engine::Camera>()) {
        if (!camera->enabled()) continue;
        camera_ = camera;
        break;
    }
    if (!camera_) return;
    engine::Transform& t = camera_->transform();
    // Local values, so the camera returns to its place under its parent even if the parent moves
    // meanwhile.
    localPosition_ = t.localPosition();
    localRotation_ = t.localRotation();
    t.SetPositionAndRotation(position, rotation);
    // A picture shows what a cutscene shows: the HUD and the touch controls step aside.
    ui_ = &world.GetFacility<engine::UISystem>();
    ui_->TakeScreen();
}

PhotoViewScope::~PhotoViewScope() {
    // A set camera_ implies a set ui_, so this one test covers both.
    if (!camera_) return;
    ui_->GiveScreenBack();
    engine::Transform& t = camera_->transform();
    t.SetLocalPosition(localPosition_);
    t.SetLocalRotation(localRotation_);
}

}  // namespace app
