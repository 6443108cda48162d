// physics_world.h — the physics facility of a world (Bullet behind it, see bullet_world.h).
//
// Every fixed step (0.02 s of scaled time, frame step 5) it
//   1 catches up with code: colliders whose Transform changed since the last sync (SetPosition,
//     tweens, parenting; Transform::changeCount) are teleported to their new world pose. Dynamic
//     bodies keep their velocity; static and kinematic ones meet what is in their way at the speed
//     of the move (a jump of more than 0.5 m or 0.8 rad in a step carries no speed), and bodies
//     sleeping on them wake. Enabled/disabled colliders and rigidbodies join or leave;
//   2 steps the simulation once (no substeps), gravity -9.81 on Y;
//   3 writes the pose of every moving dynamic body back into its Transform;
//   4 raises contact-begin and trigger-enter on the objects involved.
// After the frame's steps (AfterPhysics, even at time scale 0) it syncs once more so sensors see
// this frame's moves. A sync visits only what changed: colliders whose transforms moved (each
// transform tells the world as it moves), joined or left, and the rigidbodies. So a collider's
// own fields (size, centre, isTrigger, material) are read when it joins and whenever it moves;
// changed by code on a collider that stays put, they apply at its next move or re-enable.
//
// Contact-begin: two non-trigger colliders that start touching, at least one on a dynamic body.
// Each side's object gets OnCollisionEnter with the other collider, and so does the object of its
// rigidbody when the collider sits on a child. A pair that separates and touches again counts
// again. Trigger-enter: a collider starts overlapping a trigger; both objects (and their
// rigidbody objects) get OnTriggerEnter with the other collider. Triggers never push. Colliders
// of one rigidbody never meet each other, and two static colliders are never tested.
//
// Queries see the colliders as of the last sync (SyncTransforms() forces one), filter by the
// layer of each collider's object at the time of the query (bit n of a mask = layer n) and skip
// disabled colliders at once. Rays skip triggers unless asked (they are volumes, not surfaces)
// and never report a collider they start inside; sphere overlaps include triggers unless asked
// not to (they are how items and zones are found). `ignore` leaves out a subtree, e.g. the
// querying object's own colliders.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/facility.h"
#include "platform/core/math.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/physics_counts.h"
#include "platform/physics/raycast_hit.h"

namespace engine {

class BulletWorld;
class Collider;
class Rigidbody;
class Transform;
class World;

class PhysicsWorld : public Facility {
public:
    static constexpr float kStep = 0.02f;
    static constexpr float kMaxRayDistance = 10000;  // an "infinite" ray is this long

    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;
    // The running world's physics.
    static PhysicsWorld& Get();

    int Order() const override { return -100; }  // before sensors
    void FixedStep(float dt) override;
    void AfterPhysics() override;

    Vector3 gravity() const;
    void SetGravity(const Vector3& g);

    // Nearest hit along the ray, if any.
    bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                 uint32_t layerMask, RaycastHit& hit, bool includeTriggers = false,
                 const Transform* ignore = nullptr);
    // Every collider hit along the ray, nearest first (`hits` is cleared first).
    void RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                    uint32_t layerMask, std::vector<RaycastHit>& hits, bool includeTriggers = false,
                    const Transform* ignore = nullptr);
    // Every collider hit along the ray, nearest first, up to and including the first one on a
    // layer of `stopLayers`: what lies behind a wall is not looked for (`hits` is cleared first).
    void RaycastUntil(const Vector3& origin, const Vector3& direction, float maxDistance,
                      uint32_t layerMask, uint32_t stopLayers, std::vector<RaycastHit>& hits,
                      bool includeTriggers = false, const Transform* ignore = nullptr);
    // Every collider overlapping the sphere, in no particular order (`colliders` is cleared first).
    void OverlapSphere(const Vector3& center, float radius, uint32_t layerMask,
                       std::vector<Collider*>& colliders, bool includeTriggers = true,
                       const Transform* ignore = nullptr);

    // Applies moves made by code and enable/disable changes now instead of at the next step.
    void SyncTransforms();

    BulletWorld& backend() { return *backend_; }
    const PhysicsCounts& counts() const;

private:
    void DispatchContacts();

    World& world_;
    std::unique_ptr<BulletWorld> backend_;
    friend class Collider;
    friend class Rigidbody;
};

}  // namespace engine
