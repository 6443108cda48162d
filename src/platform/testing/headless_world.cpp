/*
 * Stages objects until StartScene hands them to the world as one scene, then creates later ones
 * directly.
 */
#include "platform/testing/headless_world.h"

namespace engine::testing {

GameObject& HeadlessWorld::SpawnObject(std::string name, Transform* parent) {
    if (started_) return CreateObject(std::move(name), parent);
    staged_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject& go = *staged_.back();
    if (parent) go.transform().SetParent(parent, false);
    return go;
}

void HeadlessWorld::StartScene() {
    // Set first, so an object spawned while the scene is being adopted is not put into staged_.
    started_ = true;
    AdoptScene(std::move(staged_));
    staged_.clear();
    RunPendingStarts();
}

void HeadlessWorld::StepSeconds(float seconds, float dt) {
    // The small slack keeps rounding in the summed time from adding a frame.
    double end = time().unscaledTime + seconds - 1e-6;
    while (time().unscaledTime < end) StepFrame(dt);
}

}  // namespace engine::testing
