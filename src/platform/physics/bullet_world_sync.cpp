// BulletWorld's sync: colliders into the bodies they belong to, compounds rebuilt, shapes made,
// bodies moved to where code put them, and rigidbody settings applied.
#include <algorithm>
#include <cmath>

#include "platform/core/transform.h"
#include "platform/physics/bullet_world.h"
#include "platform/physics/bullet_world_internal.h"
#include "platform/physics/rigidbody.h"

namespace engine {
using namespace bullet;
namespace {

// Broadphase groups: fixed bodies (no rigidbody) never meet each other.
constexpr int kFixedGroup = 1;
constexpr int kMovingGroup = 2;
// Code moves of non-dynamic bodies up to this much per step carry their speed into contacts.
constexpr float kMaxCarriedMove = 0.5f;  // metres (25 m/s)
constexpr float kMaxCarriedTurn = 0.8f;  // radians (40 rad/s)
constexpr float kMinExtent = 1e-4f;

btTransform PoseOf(const Transform& t) {
    return btTransform(ToBt(t.rotation()), ToBt(t.position()));
}

}  // namespace

void BulletWorld::Sync() {
    const bool resolveAll = resolveAll_;  // a rigidbody came or went: any collider may move body
    if (resolveAll)
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].used) Queue(static_cast<int>(i));
    resolveAll_ = false;
    // In slot order, as a walk over every slot would meet them.
    visiting_.swap(pending_);
    std::sort(visiting_.begin(), visiting_.end());
    for (int si : visiting_) slots_[static_cast<size_t>(si)].queued = false;
    counts_.syncedSlots += visiting_.size();
    // Which body each collider belongs in, and what changed about it.
    for (int si : visiting_) {
        Slot& s = slots_[static_cast<size_t>(si)];
        if (!s.used || !s.collider) continue;
        Collider& c = *s.collider;
        uint64_t change = c.transform().changeCount();
        bool moved = change != s.seenChange;
        Collider::Shape shape = c.shape();
        if (moved || resolveAll || s.needsResolve || !s.body ||
            shape.isTrigger != s.built.isTrigger) {
            Resolve(si);
            s.needsResolve = false;
        }
        if (!(shape == s.built)) {
            s.shapeDirty = true;
            s.body->dirty = true;
        }
        if (moved) {
            if (c.transform().lossyScale() != s.builtScale) {
                s.shapeDirty = true;
                s.body->dirty = true;
            }
            s.body->posesDirty = true;
            s.seenChange = change;
        }
        Visit(*s.body);
    }
    // Unregistered colliders leave their bodies.
    for (int si : visiting_) {
        Slot& s = slots_[static_cast<size_t>(si)];
        if (s.used && !s.collider && s.body) Detach(si);
    }
    // The bodies to visit, in the order of bodies_: those touched, and every rigidbody's.
    work_.clear();
    for (Body* b : touched_)
        if (!b->rigidbody) work_.push_back(b);
    work_.insert(work_.end(), rigidBodies_.begin(), rigidBodies_.end());
    std::sort(work_.begin(), work_.end(),
              [](const Body* a, const Body* b) { return a->index < b->index; });
    // Empty compounds first, so no shape about to be rebuilt is still held by one.
    for (Body* b : work_)
        if (b->dirty) ClearChildren(*b);
    for (Body* bp : work_) {
        Body& b = *bp;
        bool teleport = false;
        if (b.rigidbody) {
            Rigidbody& rb = *b.rigidbody;
            Motion want{rb.mass,        rb.drag,       rb.angularDrag,
                        rb.isKinematic, rb.useGravity, rb.freezeRotation};
            if (want.kinematic != b.applied.kinematic) {
                SwitchKinematic(b);
            } else if (!(want == b.applied)) {
                ConfigureMotion(b);
            }
            teleport = rb.transform().changeCount() != b.seenChange;
        } else if (b.posesDirty || b.dirty) {
            teleport = true;  // a body of its own sits where its collider is
        }
        bool rebuilt = b.dirty;
        if (b.dirty) {
            BuildChildren(b);
        } else if (b.posesDirty && b.rigidbody) {
            for (size_t k = 0; k < b.children.size(); ++k)
                b.compound->updateChildTransform(
                    static_cast<int>(k), ChildLocal(b, slots_[static_cast<size_t>(b.children[k])]),
                    false);
            b.compound->recalculateLocalAabb();
        }
        if (b.group < 0) ConfigureFilter(b);
        if (teleport) {
            Teleport(b, /*carry=*/true);
        } else if ((rebuilt || b.posesDirty) && b.inWorld) {
            world_->updateSingleAabb(b.object.get());
            b.object->activate(true);
        }
        b.posesDirty = false;
    }
    for (Body* b : touched_) b->touched = false;
    touched_.clear();
    // Slots of colliders that left are free now that no compound holds their shapes.
    for (int si : visiting_)
        if (slots_[static_cast<size_t>(si)].used && !slots_[static_cast<size_t>(si)].collider)
            ReleaseSlot(si);
    visiting_.clear();
}

void BulletWorld::ClearChildren(Body& b) {
    for (int k = b.compound->getNumChildShapes() - 1; k >= 0; --k)
        b.compound->removeChildShapeByIndex(k);
}

void BulletWorld::BuildChildren(Body& b) {
    // Keep the children still here, then take in the newcomers.
    auto gone = [&](int si) {
        const Slot& s = slots_[static_cast<size_t>(si)];
        return !s.used || !s.collider || s.body != &b;
    };
    b.children.erase(std::remove_if(b.children.begin(), b.children.end(), gone), b.children.end());
    for (int si : b.incoming)
        if (!gone(si) && std::find(b.children.begin(), b.children.end(), si) == b.children.end())
            b.children.push_back(si);
    b.incoming.clear();

    float bounce = 0, friction = 0;
    for (size_t k = 0; k < b.children.size(); ++k) {
        Slot& s = slots_[static_cast<size_t>(b.children[k])];
        s.child = static_cast<int>(k);
        if (s.shapeDirty || !s.shape) CreateShape(s);
        b.compound->addChildShape(ChildLocal(b, s), s.shape.get());
        bounce = std::max(bounce, s.built.bounciness);
        friction += s.built.friction;
    }
    if (!b.children.empty())
        friction /= static_cast<float>(b.children.size());
    else
        friction = 0.6f;
    b.object->setRestitution(bounce);
    b.object->setFriction(friction);
    ConfigureMotion(b);
    if (!b.inWorld) ConfigureFilter(b);
    b.dirty = false;
}

void BulletWorld::CreateShape(Slot& s) {
    Collider& c = *s.collider;
    Collider::Shape shape = c.shape();
    Vector3 raw = c.transform().lossyScale();
    Vector3 scale = glm::abs(raw);
    switch (shape.kind) {
        case Collider::Shape::Kind::Box: {
            Vector3 half = glm::max(glm::abs(shape.size) * scale * 0.5f, Vector3(kMinExtent));
            auto box = std::make_unique<btBoxShape>(ToBt(half));
            // The default margin would eat thin boxes (cards, lids).
            float minHalf = std::min({half.x, half.y, half.z});
            box->setMargin(std::min(0.04f, 0.2f * minHalf));
            s.shape = std::move(box);
            s.dims = half;
            break;
        }
        case Collider::Shape::Kind::Sphere: {
            float r = std::max(std::abs(shape.size.x) * std::max({scale.x, scale.y, scale.z}),
                               kMinExtent);
            s.shape = std::make_unique<btSphereShape>(r);
            s.dims = {r, 0, 0};
            break;
        }
        case Collider::Shape::Kind::Capsule: {
            float r = std::max(std::abs(shape.size.x) * std::max(scale.x, scale.z), kMinExtent);
            float h = std::max(std::abs(shape.size.y) * scale.y, 2 * r);
            float halfCylinder = 0.5f * (h - 2 * r);
            s.shape = std::make_unique<btCapsuleShape>(r, 2 * halfCylinder);
            s.dims = {r, halfCylinder, 0};
            break;
        }
    }
    s.kind = shape.kind;
    s.built = shape;
    s.builtScale = raw;
    s.shapeDirty = false;
}

btTransform BulletWorld::FrameOf(const Body& b) const {
    if (b.rigidbody) return PoseOf(b.rigidbody->transform());
    const Slot& s = slots_[static_cast<size_t>(b.ownerSlot)];
    return PoseOf(s.collider->transform());
}

btTransform BulletWorld::ChildLocal(const Body& b, const Slot& s) const {
    const Transform& t = s.collider->transform();
    Vector3 center = s.collider->center;
    if (!b.rigidbody)
        return btTransform(btQuaternion::getIdentity(), ToBt(center * t.lossyScale()));
    btTransform frame = FrameOf(b);
    btTransform world(ToBt(t.rotation()), ToBt(t.TransformPoint(center)));
    return frame.inverse() * world;
}

void BulletWorld::Teleport(Body& b, bool carry) {
    btRigidBody& o = *b.object;
    btTransform pose = FrameOf(b);
    if (carry && b.placed && (!b.rigidbody || b.applied.kinematic)) {
        // A body that code moves in small steps (a door on a tween, a carried item) meets what
        // is in its way at the speed of that move, so it shoves rather than sinks in; a jump
        // bigger than a fast move is a plain teleport.
        const btTransform& from = o.getInterpolationWorldTransform();
        btScalar distance = (pose.getOrigin() - from.getOrigin()).length();
        btScalar angle = from.getRotation().angleShortestPath(pose.getRotation());
        carry = distance <= kMaxCarriedMove && angle <= kMaxCarriedTurn;
    } else {
        carry = false;
    }
    if (b.inWorld && b.placed && !b.trigger) WakeAround(b);  // triggers hold nothing up
    o.setWorldTransform(pose);
    if (!carry) o.setInterpolationWorldTransform(pose);
    if (b.rigidbody) b.seenChange = b.rigidbody->transform().changeCount();
    if (b.inWorld) {
        world_->updateSingleAabb(&o);
        // A fixed body put in place for the first time stays asleep; moved, it wakes what it
        // touches.
        if (b.rigidbody || b.placed) o.activate(true);
        b.placed = true;
    }
}

// Wakes the dynamic bodies near where a body is now: a body moved out from under a sleeping one
// may leave its contacts behind in a single step, before the simulation notices them end.
void BulletWorld::WakeAround(const Body& b) {
    struct Waker : btBroadphaseAabbCallback {
        const btCollisionObject* self;
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (o != self && !o->isStaticOrKinematicObject()) o->activate(true);
            return true;
        }
    } waker;
    waker.self = b.object.get();
    btVector3 lo, hi, slack(kTouchDistance, kTouchDistance, kTouchDistance);
    b.object->getCollisionShape()->getAabb(b.object->getWorldTransform(), lo, hi);
    broadphase_->aabbTest(lo - slack, hi + slack, waker);
}

// Dynamic bodies get mass and gravity; everything else is a kinematic object that never moves
// by itself.
void BulletWorld::ConfigureMotion(Body& b) {
    btRigidBody& o = *b.object;
    int flags = o.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT;
    flags &= ~btCollisionObject::CF_STATIC_OBJECT;
    if (b.trigger)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    else
        flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setFlags(o.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    Rigidbody* rb = b.rigidbody;
    if (rb && !rb->isKinematic) {
        float mass = std::max(rb->mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        if (b.compound->getNumChildShapes() > 0) b.compound->calculateLocalInertia(mass, inertia);
        o.setMassProps(mass, inertia);
        flags &= ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        o.setCollisionFlags(flags);
        o.updateInertiaTensor();
        o.setGravity(rb->useGravity ? gravity_ : btVector3(0, 0, 0));
        // Velocities decay as exp(-drag t); Bullet's damping d scales them by (1 - d)^t.
        o.setDamping(1 - std::exp(-std::max(rb->drag, 0.0f)),
                     1 - std::exp(-std::max(rb->angularDrag, 0.0f)));
        o.setAngularFactor(rb->freezeRotation ? 0 : 1);
    } else {
        o.setMassProps(0, btVector3(0, 0, 0));
        o.setCollisionFlags(flags);
        o.updateInertiaTensor();
        o.setGravity(btVector3(0, 0, 0));
    }
    if (rb)
        b.applied = {rb->mass,        rb->drag,       rb->angularDrag,
                     rb->isKinematic, rb->useGravity, rb->freezeRotation};
}

// (Re)enters the world with the groups for what the body is now.
void BulletWorld::ConfigureFilter(Body& b) {
    int group = b.mover ? kMovingGroup : kFixedGroup;
    int mask = b.mover ? (kFixedGroup | kMovingGroup) : kMovingGroup;
    if (b.inWorld && b.group == group) return;
    if (b.inWorld) world_->removeRigidBody(b.object.get());
    world_->addRigidBody(b.object.get(), group, mask);
    b.inWorld = true;
    b.group = group;
    if (b.rigidbody) {
        b.object->activate(true);
    } else {
        // Fixed bodies sleep until code moves them.
        b.object->forceActivationState(ISLAND_SLEEPING);
    }
    world_->updateSingleAabb(b.object.get());
}

// Stops where it is either way: no jump, no velocity carried over.
void BulletWorld::SwitchKinematic(Body& b) {
    btRigidBody& o = *b.object;
    o.setLinearVelocity(btVector3(0, 0, 0));
    o.setAngularVelocity(btVector3(0, 0, 0));
    o.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    o.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    o.clearForces();
    ConfigureMotion(b);
    Teleport(b);
    o.forceActivationState(ACTIVE_TAG);
    o.setDeactivationTime(0);
}

}  // namespace engine
