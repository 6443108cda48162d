/*
 * Drives the physics backend and turns what it finds into events on game objects. A fixed step
 * syncs, simulates and then dispatches the contacts the backend lists as begun, while AfterPhysics
 * and SyncTransforms only sync. Queries go to the backend without a sync of their own, so a caller
 * that has just moved something calls SyncTransforms first.
 */
#include "platform/physics/physics_world.h"

#include "platform/core/game_object.h"
#include "platform/core/world.h"
#include "platform/physics/bullet_world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace engine {
namespace {

// False for a static collider as well as for one on a kinematic body, which is why
// DispatchContacts asks it of both sides.
bool OnDynamicBody(const Collider& c) {
    const Rigidbody* rb = c.attachedRigidbody();
    return rb && !rb->isKinematic;
}

// The collider's object, then its rigidbody's object when that is another one.
template <class Fn>
void ForEachReceiver(Collider& c, Fn&& fn) {
    GameObject& own = c.gameObject();
    fn(own);
    // The body is looked up after the first call, so it reflects what that handler did. When it
    // sits on the collider's own object the second call is skipped, and the object hears of the
    // contact once.
    if (Rigidbody* rb = c.attachedRigidbody(); rb && &rb->gameObject() != &own)
        fn(rb->gameObject());
}

}  // namespace

PhysicsWorld::PhysicsWorld(World& world)
    : world_(world), backend_(std::make_unique<BulletWorld>()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Get() {
    return World::Current().GetFacility<PhysicsWorld>();
}

void PhysicsWorld::FixedStep(float dt) {
    backend_->Sync();
    backend_->Step(dt);
    // Handlers run only after Step has returned, so what they change does not reach into a step in
    // progress.
    DispatchContacts();
}

void PhysicsWorld::AfterPhysics() {
    backend_->Sync();
}

const PhysicsCounts& PhysicsWorld::counts() const {
    return backend_->counts();
}

void PhysicsWorld::SyncTransforms() {
    backend_->Sync();
}

Vector3 PhysicsWorld::gravity() const {
    return backend_->gravity();
}
void PhysicsWorld::SetGravity(const Vector3& g) {
    backend_->SetGravity(g);
}

void PhysicsWorld::DispatchContacts() {
    // Handlers may destroy or disable colliders of later pairs: those pairs are dropped. The
    // memory of a destroyed collider lasts until the end of the frame, so the checks are safe.
    for (const BulletWorld::Contact& contact : backend_->begun()) {
        Collider* a = contact.a;
        Collider* b = contact.b;
        if (!a->isActiveAndEnabled() || !b->isActiveAndEnabled() || !a->alive() || !b->alive())
            continue;
        // One trigger makes the whole pair a trigger pair, whether or not a dynamic body takes
        // part; the dynamic test below applies to solid pairs alone.
        if (a->isTrigger || b->isTrigger) {
            ForEachReceiver(*a, [&](GameObject& go) { world_.DispatchTriggerEnter(go, *b); });
            // Handlers on the first side may have destroyed either collider, so both are checked
            // again before the second side is told.
            if (a->alive() && b->alive())
                ForEachReceiver(*b, [&](GameObject& go) { world_.DispatchTriggerEnter(go, *a); });
            continue;
        }
        if (!OnDynamicBody(*a) && !OnDynamicBody(*b)) continue;  // nothing moved into anything
        Collision toA{b, &b->gameObject(), contact.point, contact.normal, contact.impulse};
        ForEachReceiver(*a, [&](GameObject& go) { world_.DispatchCollisionEnter(go, toA); });
        if (!a->alive() || !b->alive()) continue;
        // Each side gets the other's collider and the same point and impulse, but the normal is
        // flipped: (0, 1, 0) for a becomes (0, -1, 0) for b.
        Collision toB{a, &a->gameObject(), contact.point, -contact.normal, contact.impulse};
        ForEachReceiver(*b, [&](GameObject& go) { world_.DispatchCollisionEnter(go, toB); });
    }
}

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                           uint32_t layerMask, RaycastHit& hit, bool includeTriggers,
                           const Transform* ignore) {
    bool found = false;
    // An infinite maxDistance is cut to kMaxRayDistance here. The outputs passed select the kind
    // of query: `hit` and `found` for a single hit, the list for several.
    backend_->Raycast(origin, direction, std::min(maxDistance, kMaxRayDistance), layerMask,
                      includeTriggers, ignore, &hit, &found, nullptr);
    return found;
}

void PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                              uint32_t layerMask, std::vector<RaycastHit>& hits,
                              bool includeTriggers, const Transform* ignore) {
    hits.clear();
    backend_->Raycast(origin, direction, std::min(maxDistance, kMaxRayDistance), layerMask,
                      includeTriggers, ignore, nullptr, nullptr, &hits);
}

void PhysicsWorld::RaycastUntil(const Vector3& origin, const Vector3& direction, float maxDistance,
                                uint32_t layerMask, uint32_t stopLayers,
                                std::vector<RaycastHit>& hits, bool includeTriggers,
                                const Transform* ignore) {
    hits.clear();
    backend_->Raycast(origin, direction, std::min(maxDistance, kMaxRayDistance), layerMask,
                      includeTriggers, ignore, nullptr, nullptr, &hits, stopLayers);
}

void PhysicsWorld::OverlapSphere(const Vector3& center, float radius, uint32_t layerMask,
                                 std::vector<Collider*>& colliders, bool includeTriggers,
                                 const Transform* ignore) {
    backend_->OverlapSphere(center, radius, layerMask, includeTriggers, ignore, colliders);
}

}  // namespace engine
