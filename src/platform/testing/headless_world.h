// headless_world.h — a world for tests: build a fixture in code, start it like a scene load, then
// drive it frame by frame and inject input.
//
//   engine::testing::HeadlessWorld world;
//   auto& noise = world.Spawn<NoiseMaker>("Noise", [](NoiseMaker& n) { n.maxRange = 10; });
//   world.StartScene();          // every Awake, then every Start
//   world.StepFrame();           // one 1/60 s frame
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/world.h"

namespace engine::testing {

class HeadlessWorld : public World {
public:
    static constexpr float kFrame = 1.0f / 60.0f;
    explicit HeadlessWorld(WorldConfig config = {}) : World(std::move(config)) {}

    // Before StartScene the object waits, unawoken, like an object of a scene being loaded;
    // afterwards it is created in the running scene at once.
    GameObject& SpawnObject(std::string name, Transform* parent = nullptr);
    template <class T, class Init>
    T& Spawn(std::string name, Init init, Transform* parent = nullptr) {
        GameObject& go = SpawnObject(std::move(name), parent);
        return AddTo<T>(go, init);
    }
    template <class T>
    T& Spawn(std::string name, Transform* parent = nullptr) {
        return Spawn<T>(
            std::move(name), [](T&) {}, parent);
    }
    // Adds a component, with `init` run before its Awake when the scene has started already.
    template <class T, class Init>
    T& AddTo(GameObject& go, Init init) {
        if (!started_) {
            T& c = static_cast<T&>(go.AddComponentForLoad(TypeRegistry::Get<T>()));
            go.AddMissingRequired();
            init(c);
            return c;
        }
        const TypeInfo& type = TypeRegistry::Get<T>();
        SetBeforeNextAwake([&init, &type](Component& c) {
            if (&c.type() == &type) init(static_cast<T&>(c));
        });
        T& c = go.AddComponent<T>();
        SetBeforeNextAwake(nullptr);
        return c;
    }
    template <class T>
    T& AddTo(GameObject& go) {
        return AddTo<T>(go, [](T&) {});
    }

    // Wakes every spawned object (all Awakes before any Start), then runs their Starts.
    void StartScene();
    bool sceneStarted() const { return started_; }

    void StepFrame(float dt = kFrame) { World::StepFrame(dt); }
    void StepFrames(int count, float dt = kFrame) { World::StepFrames(count, dt); }
    // Frames of `dt` until at least `seconds` of unscaled time went by.
    void StepSeconds(float seconds, float dt = kFrame);
    // Queues a key press for the next frame.
    void Press(KeyCode key) { input().QueuePress(key); }

private:
    std::vector<std::unique_ptr<GameObject>> staged_;
    bool started_ = false;
};

}  // namespace engine::testing
