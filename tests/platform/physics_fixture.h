// physics_fixture.h — what the physics tests share: boxes and a floor spawned in a headless world,
// rigidbodies added to them, a recorder of the contacts and trigger entries an object gets, and a
// ray cast straight down.
#pragma once

#include <string>
#include <vector>

#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/testing/headless_world.h"

namespace test {

inline constexpr engine::Vector3 kDown{0, -1, 0};

// Remembers every contact-begin and trigger-enter its object gets.
class ContactRecorder : public engine::Component {
public:
    struct Contact {
        std::string other;
        int layer;
        engine::Vector3 normal;
        float impulse;
        double time;
    };
    std::vector<Contact> contacts;
    std::vector<std::string> triggers;

    void OnCollisionEnter(const engine::Collision& c) override {
        contacts.push_back({c.gameObject->name(), c.gameObject->layer(), c.normal, c.impulse,
                            gameObject().world().time().time});
    }
    void OnTriggerEnter(engine::Collider& other) override {
        triggers.push_back(other.gameObject().name());
    }
};

inline engine::BoxCollider& SpawnBox(engine::testing::HeadlessWorld& world, const std::string& name,
                                     engine::Vector3 position, engine::Vector3 size = {1, 1, 1},
                                     int layer = 0, engine::Transform* parent = nullptr) {
    auto& box = world.Spawn<engine::BoxCollider>(
        name, [size](engine::BoxCollider& b) { b.size = size; }, parent);
    box.gameObject().SetLayer(layer);
    box.transform().SetPosition(position);
    return box;
}

// A 20 x 1 x 20 slab whose top is at y = 0.
inline engine::BoxCollider& SpawnFloor(engine::testing::HeadlessWorld& world, int layer = 20) {
    return SpawnBox(world, "Floor", {0, -0.5f, 0}, {20, 1, 20}, layer);
}

inline engine::Rigidbody& AddBody(engine::testing::HeadlessWorld& world, engine::GameObject& go,
                                  bool kinematic = false) {
    return world.AddTo<engine::Rigidbody>(
        go, [kinematic](engine::Rigidbody& rb) { rb.isKinematic = kinematic; });
}

inline engine::PhysicsWorld& Physics(engine::testing::HeadlessWorld& world) {
    return world.GetFacility<engine::PhysicsWorld>();
}

inline bool RayDownHits(engine::testing::HeadlessWorld& world, engine::Vector3 from,
                        const std::string& name, uint32_t mask = engine::kAllLayers) {
    engine::RaycastHit hit;
    return Physics(world).Raycast(from, kDown, 100, mask, hit) && hit.gameObject->name() == name;
}

}  // namespace test
