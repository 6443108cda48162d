/*
 * Builds a JSON snapshot of the world from the game and rig singletons, the active scene and the
 * UI facilities. Describe fills one object from top to bottom, with small helpers for boxes,
 * circles and label text. Parts that do not exist in the current scene come out as false or null,
 * so the keys at the top level stay the same in every scene.
 */
#include "app/game_probe.h"

#include <nlohmann/json.hpp>

#include "game/game_manager.h"
#include "game/player_manager.h"
#include "platform/core/world.h"
#include "platform/player/camera_look.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/label.h"
#include "platform/ui/touch_controls.h"
#include "platform/ui/ui_system.h"

namespace app {
namespace {

nlohmann::json Box(const engine::Rect& r) {
    return {{"x", r.x}, {"y", r.y}, {"w", r.width}, {"h", r.height}};
}

nlohmann::json Round(const engine::TouchControls::Circle& c) {
    return {{"x", c.centre.x}, {"y", c.centre.y}, {"r", c.radius}};
}

// Climbs from the object through its parents, so the root itself counts as inside.
bool InSubtree(const engine::GameObject& object, const engine::GameObject& root) {
    for (const engine::Transform* t = &object.transform(); t; t = t->parent())
        if (&t->gameObject() == &root) return true;
    return false;
}

std::string FirstLabelText(engine::GameObject& object) {
    if (auto* label = object.GetComponentInChildren<engine::Label>()) return label->text;
    return {};
}

}  // namespace

std::string GameProbe::Describe(engine::World& world) {
    nlohmann::json out;
    out["frame"] = world.time().frameCount;
    out["scene"] = world.scenes().activeName;
    out["sceneIndex"] = world.scenes().activeIndex;
    GameManager* game = GameManager::Instance();
    out["paused"] = game != nullptr && game->IsPaused();
    out["held"] = world.frameHeld();
    PlayerManager* rig = PlayerManager::Instance();
    engine::GameObject* player = rig ? rig->player.Get() : nullptr;
    // A player that exists but is inactive is reported as null, like a missing one.
    if (player && player->activeInHierarchy()) {
        const engine::Transform& t = player->transform();
        const engine::Vector3 p = t.position();
        // Without a CameraLook the pitch is given as 0.
        const auto* look = player->GetComponent<engine::CameraLook>();
        out["player"] = {{"x", p.x},
                         {"y", p.y},
                         {"z", p.z},
                         {"yaw", engine::WrapDegrees(t.eulerAngles().y)},
                         {"pitch", look ? look->pitch() : 0.0f}};
    } else {
        out["player"] = nullptr;
    }

    const engine::Vector2 screen = world.GetFacility<engine::UISystem>().screenSize();
    out["screen"] = {{"w", screen.x}, {"h", screen.y}};
    // Made an array explicitly, because a default json value would print as null when no button
    // qualifies.
    nlohmann::json buttons = nlohmann::json::array();
    const engine::GameObject* cover = world.coverOverlay();
    // Under a cover with an overlay, the buttons inside that overlay are listed and the rest
    // skipped; under a cover without one, the list stays empty.
    if (!world.covered() || cover)
        for (engine::Button* b : world.FindObjectsByType<engine::Button>()) {
            if (!b->interactable || !b->visible()) continue;
            if (cover && !InSubtree(b->gameObject(), *cover)) continue;
            // Uses the same size that is reported as "screen", so a reader can relate the two
            // directly.
            nlohmann::json button = Box(b->ScreenRect(screen));
            button["name"] = b->gameObject().name();
            button["text"] = FirstLabelText(b->gameObject());
            buttons.push_back(std::move(button));
        }
    out["buttons"] = std::move(buttons);
    engine::TouchControls& touch = engine::TouchControls::Of(world);
    if (touch.shown()) {
        const engine::TouchControls::Layout l = touch.layout();
        out["touch"] = {{"stick", Round(l.stick)},   {"stickZone", Box(l.stickZone)},
                        {"lookPad", Box(l.lookPad)}, {"use", Round(l.use)},
                        {"drop", Round(l.drop)},     {"pause", Round(l.pause)}};
    } else {
        out["touch"] = nullptr;
    }
    return out.dump();
}

}  // namespace app
