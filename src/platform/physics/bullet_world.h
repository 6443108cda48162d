// bullet_world.h — the Bullet backend of PhysicsWorld. Only physics sources include it.
//
// Every enabled collider has a slot; every slot's shape is a child of one Bullet body's compound:
//   - a rigidbody's body holds its non-trigger colliders and those of its descendants that have
//     no rigidbody of their own (dynamic or kinematic);
//   - every other collider (static, or a trigger) has a body of its own. A trigger on a
//     rigidbody follows that rigidbody's pose without being part of its mass.
// Bodies that are not dynamic are Bullet kinematic objects that sleep while nobody moves them, so
// a static collider moved by code wakes what rests on it. Compound child i of a body is the slot
// children[i]; contacts and rays name the child, which names the collider.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/transform_observer.h"
#include "platform/physics/collider.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/physics_counts.h"
#include "platform/physics/raycast_hit.h"

namespace engine {

class Rigidbody;
class Transform;

class BulletWorld final : public TransformObserver {
public:
    // A pair of colliders that began touching in the last step. `normal` points from b to a.
    struct Contact {
        Collider* a = nullptr;
        Collider* b = nullptr;
        Vector3 point{0, 0, 0};
        Vector3 normal{0, 1, 0};
        float impulse = 0;
    };

    BulletWorld();
    ~BulletWorld();
    BulletWorld(const BulletWorld&) = delete;
    BulletWorld& operator=(const BulletWorld&) = delete;

    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void AddRigidbody(Rigidbody& rigidbody);
    void RemoveRigidbody(Rigidbody& rigidbody);

    // Catches up with code: membership, shapes, teleports of moved transforms, rigidbody settings.
    // It visits only the colliders whose transforms moved (their transforms tell it as they move),
    // joined, left or wait for a body, the bodies those touch, and the rigidbodies.
    void Sync();
    // One step of dt, then dynamic poses written back and the new contacts collected.
    void Step(float dt);
    const std::vector<Contact>& begun() const { return begun_; }

    Vector3 gravity() const;
    void SetGravity(const Vector3& g);

    // Nearest hit (`best`) or every hit (`all`, sorted nearest first). Bodies with no collider
    // the query takes are passed over before Bullet tests the ray against their shapes. With
    // `stopLayers`, `all` ends at the first hit on one of them: nothing further is tested.
    void Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                 uint32_t layerMask, bool includeTriggers, const Transform* ignore,
                 RaycastHit* best, bool* found, std::vector<RaycastHit>* all,
                 uint32_t stopLayers = kNoLayers);
    // A mask whose layers hold few colliders is answered from those colliders alone; any other
    // from the broadphase's tree.
    void OverlapSphere(const Vector3& center, float radius, uint32_t layerMask,
                       bool includeTriggers, const Transform* ignore, std::vector<Collider*>& out);

    const PhysicsCounts& counts() const { return counts_; }

    // Rigidbody state; a rigidbody that is not registered reads as at rest.
    Vector3 Velocity(const Rigidbody& rb) const;
    void SetVelocity(Rigidbody& rb, const Vector3& v);
    Vector3 AngularVelocity(const Rigidbody& rb) const;
    void SetAngularVelocity(Rigidbody& rb, const Vector3& w);
    void AddForce(Rigidbody& rb, const Vector3& force);
    void AddImpulse(Rigidbody& rb, const Vector3& impulse);
    void ApplyKinematic(Rigidbody& rb);
    bool IsAwake(const Rigidbody& rb) const;

private:
    struct Body;
    struct Slot {
        Collider* collider = nullptr;  // null once unregistered; released at the next sync
        bool used = false;
        bool needsResolve = true;
        bool shapeDirty = true;
        uint32_t id = 0;  // never reused: names the collider in contact pairs
        Body* body = nullptr;
        int child = -1;  // its compound child in `body`, as of the body's last rebuild
        std::unique_ptr<btCollisionShape> shape;
        Collider::Shape built;
        Vector3 builtScale{0, 0, 0};
        Vector3 dims{0, 0, 0};  // scaled: box half extents; sphere (r); capsule (r, half cylinder)
        Collider::Shape::Kind kind = Collider::Shape::Kind::Box;
        uint64_t seenChange = ~0ull;
        int nextOnTransform = -1;  // the next slot whose collider sits on the same transform
        bool queued = false;       // in pending_
    };
    struct Motion {  // rigidbody settings as last applied
        float mass = -1, drag = -1, angularDrag = -1;
        bool kinematic = false, useGravity = false, freezeRotation = false;
        friend bool operator==(const Motion&, const Motion&) = default;
    };
    struct Body {
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btRigidBody> object;
        std::vector<int> children;         // slot of each compound child, in child order
        std::vector<int> incoming;         // slots joining at the next rebuild
        Rigidbody* rigidbody = nullptr;    // a rigidbody's own body
        const Rigidbody* mover = nullptr;  // what it moves with: itself, a trigger's rigidbody
        int ownerSlot = -1;                // a static or trigger body: its one collider
        int index = 0;                     // in bodies_
        uint64_t seenChange = ~0ull;       // a rigidbody's transform
        Motion applied;
        bool trigger = false;
        bool dirty = true;        // children, shapes or materials changed
        bool posesDirty = false;  // a child moved relative to the body
        bool inWorld = false;
        bool placed = false;   // teleported once in the world
        bool touched = false;  // in touched_
        int group = 0;
    };
    struct RayCollector;
    struct OverlapCollector;
    struct PairFilter;

    void OnTransformChanged(int key) override;
    void Queue(int slot);
    void Visit(Body& body);
    void Follow(int slot);
    void Unfollow(int slot);
    Body* CreateBody(bool withTree);
    void DestroyBody(Body* body);
    Body* BodyOf(const Rigidbody& rb) const;
    void Resolve(int slot);
    void Detach(int slot);
    void ReleaseSlot(int slot);
    void ClearChildren(Body& body);
    void BuildChildren(Body& body);
    void CreateShape(Slot& slot);
    btTransform FrameOf(const Body& body) const;
    btTransform ChildLocal(const Body& body, const Slot& slot) const;
    void Teleport(Body& body, bool carry = false);
    void WakeAround(const Body& body);
    void ConfigureMotion(Body& body);
    void ConfigureFilter(Body& body);
    void SwitchKinematic(Body& body);
    void WriteBack();
    void CollectContacts();
    int SlotAt(const Body& body, int child) const;
    Collider* ColliderAt(const btCollisionObject* object, int child, int* slotOut) const;
    bool Accepts(const Collider& c, uint32_t mask, bool triggers, const Transform* ignore) const;
    // Whether any collider of the body passes Accepts.
    bool AcceptsAny(const Body& body, uint32_t mask, bool triggers, const Transform* ignore) const;
    void IndexLayers();
    // Signed distance from a world point to the slot's shape (negative inside).
    float SignedDistance(const Body& body, int child, const btVector3& point) const;

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<PairFilter> pairFilter_;
    btVector3 gravity_{0, -9.81f, 0};

    std::vector<Slot> slots_;
    std::vector<int> freeSlots_;
    std::vector<std::unique_ptr<Body>> bodies_;
    uint32_t nextId_ = 1;
    bool resolveAll_ = false;
    // What the next sync visits: slots (each once, see Slot::queued), and during a sync the
    // bodies their changes reach; the rigidbodies' bodies are visited every time.
    std::vector<int> pending_, visiting_;
    std::vector<Body*> touched_, rigidBodies_, work_;

    // Slots by the layer of their collider's object, rebuilt when a collider joins or any
    // object changes layer (GameObject::layerChanges).
    std::vector<int> byLayer_[32];
    mutable PhysicsCounts counts_;
    bool layersStale_ = true;
    uint64_t layersSeen_ = 0;

    // Touching pairs, as sorted keys (two slot ids), of the previous and the current step.
    struct Touch {
        uint64_t key;
        Contact contact;
    };
    std::vector<uint64_t> touching_, nextTouching_;
    // Steps each pair of touching_ has gone without contact points (see kSeparationSteps).
    std::vector<uint8_t> missed_, nextMissed_;
    std::vector<Touch> touches_;
    std::vector<Contact> begun_;
};

}  // namespace engine
