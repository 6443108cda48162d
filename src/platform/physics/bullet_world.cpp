// BulletWorld: the world's set-up, registration of colliders and rigidbodies, their bodies, and
// rigidbody state. Sync, stepping with its contacts, and queries live in bullet_world_*.cpp.
#include "platform/physics/bullet_world.h"

#include <algorithm>
#include <cmath>

#include "platform/core/transform.h"
#include "platform/physics/bullet_world_internal.h"
#include "platform/physics/rigidbody.h"

namespace engine {
using namespace bullet;
namespace {

// A pair bounces as much as the bouncier side and slides with the geometric mean of frictions.
btScalar CombineRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return std::max(a->getRestitution(), b->getRestitution());
}
btScalar CombineFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return std::min(std::sqrt(a->getFriction() * b->getFriction()), btScalar(10));
}

}  // namespace

// Pairs are tested unless both sides are fixed or both move with the same rigidbody.
struct BulletWorld::PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        auto* b0 = static_cast<const Body*>(
            static_cast<const btCollisionObject*>(p0->m_clientObject)->getUserPointer());
        auto* b1 = static_cast<const Body*>(
            static_cast<const btCollisionObject*>(p1->m_clientObject)->getUserPointer());
        return !(b0->mover && b0->mover == b1->mover);
    }
};

BulletWorld::BulletWorld() {
    gCalculateCombinedRestitutionCallback = &CombineRestitution;
    gCalculateCombinedFrictionCallback = &CombineFriction;
    // Bullet's default pools hold 4096 contact manifolds and 4096 pair algorithms, every page
    // written as the world is made: megabytes touched at start for a level that keeps a few
    // dozen contacts. Past the pool Bullet allocates from the heap, so smaller ones only cost
    // a level that outgrows them an allocation per extra pair.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 256;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get());
    world_->setGravity(gravity_);
    // Sleeping and fixed bodies keep their bounds; teleports refresh them one by one.
    world_->setForceUpdateAllAabbs(false);
    pairFilter_ = std::make_unique<PairFilter>();
    world_->getPairCache()->setOverlapFilterCallback(pairFilter_.get());
}

BulletWorld::~BulletWorld() {
    for (auto& b : bodies_)
        if (b->inWorld) world_->removeRigidBody(b->object.get());
    bodies_.clear();
    slots_.clear();
    world_.reset();
}

// --- registration ------------------------------------------------------------------------------

void BulletWorld::AddCollider(Collider& collider) {
    if (collider.physicsSlot_ >= 0) return;
    int index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<int>(slots_.size());
        slots_.emplace_back();
    }
    Slot& s = slots_[static_cast<size_t>(index)];
    s = Slot{};
    s.collider = &collider;
    s.used = true;
    s.id = nextId_++;
    collider.physicsSlot_ = index;
    layersStale_ = true;
    Follow(index);
    Queue(index);
}

void BulletWorld::RemoveCollider(Collider& collider) {
    if (collider.physicsSlot_ < 0) return;
    int index = collider.physicsSlot_;
    Unfollow(index);
    // Queries and contacts skip the slot from now on; its shape leaves at the next sync.
    slots_[static_cast<size_t>(index)].collider = nullptr;
    collider.physicsSlot_ = -1;
    Queue(index);
}

// --- what the next sync visits -------------------------------------------------------------------

void BulletWorld::OnTransformChanged(int key) {
    for (int si = key; si >= 0; si = slots_[static_cast<size_t>(si)].nextOnTransform) Queue(si);
}

void BulletWorld::Queue(int si) {
    Slot& s = slots_[static_cast<size_t>(si)];
    if (s.queued) return;
    s.queued = true;
    pending_.push_back(si);
}

void BulletWorld::Visit(Body& b) {
    if (b.touched) return;
    b.touched = true;
    touched_.push_back(&b);
}

// The collider's transform tells this world when it moves; colliders on one transform share it
// as a chain of slots.
void BulletWorld::Follow(int si) {
    Slot& s = slots_[static_cast<size_t>(si)];
    Transform& t = s.collider->transform();
    s.nextOnTransform = t.observer() == this ? t.observerKey() : -1;
    t.SetObserver(this, si);
}

void BulletWorld::Unfollow(int si) {
    Slot& s = slots_[static_cast<size_t>(si)];
    Transform& t = s.collider->transform();
    if (t.observer() == this) {
        if (t.observerKey() == si) {
            t.SetObserver(s.nextOnTransform >= 0 ? this : nullptr, s.nextOnTransform);
        } else {
            for (int k = t.observerKey(); k >= 0;) {
                Slot& at = slots_[static_cast<size_t>(k)];
                if (at.nextOnTransform == si) {
                    at.nextOnTransform = s.nextOnTransform;
                    break;
                }
                k = at.nextOnTransform;
            }
        }
    }
    s.nextOnTransform = -1;
}

void BulletWorld::AddRigidbody(Rigidbody& rb) {
    if (rb.physicsBody_ >= 0) return;
    Body* b = CreateBody(true);
    b->rigidbody = &rb;
    b->mover = &rb;
    rb.physicsBody_ = b->index;
    rigidBodies_.push_back(b);
    Teleport(*b);
    ConfigureMotion(*b);
    ConfigureFilter(*b);
    resolveAll_ = true;  // colliders below it now belong to it
}

void BulletWorld::RemoveRigidbody(Rigidbody& rb) {
    Body* b = BodyOf(rb);
    if (!b) return;
    for (int list = 0; list < 2; ++list)
        for (int si : list == 0 ? b->children : b->incoming) {
            Slot& s = slots_[static_cast<size_t>(si)];
            if (s.body != b) continue;
            s.body = nullptr;
            s.needsResolve = true;
            Queue(si);
        }
    rb.physicsBody_ = -1;
    DestroyBody(b);
    resolveAll_ = true;
}

BulletWorld::Body* BulletWorld::CreateBody(bool withTree) {
    auto body = std::make_unique<Body>();
    body->compound = std::make_unique<btCompoundShape>(withTree, 1);
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, body->compound.get());
    body->object = std::make_unique<btRigidBody>(info);
    body->object->setUserPointer(body.get());
    body->index = static_cast<int>(bodies_.size());
    bodies_.push_back(std::move(body));
    return bodies_.back().get();
}

void BulletWorld::DestroyBody(Body* body) {
    if (body->inWorld) world_->removeRigidBody(body->object.get());
    if (body->touched) touched_.erase(std::find(touched_.begin(), touched_.end(), body));
    if (body->rigidbody)
        rigidBodies_.erase(std::find(rigidBodies_.begin(), rigidBodies_.end(), body));
    int index = body->index;
    if (static_cast<size_t>(index) != bodies_.size() - 1) {
        std::swap(bodies_[static_cast<size_t>(index)], bodies_.back());
        Body& moved = *bodies_[static_cast<size_t>(index)];
        moved.index = index;
        if (moved.rigidbody) moved.rigidbody->physicsBody_ = index;
    }
    bodies_.pop_back();
}

BulletWorld::Body* BulletWorld::BodyOf(const Rigidbody& rb) const {
    if (rb.physicsBody_ < 0 || static_cast<size_t>(rb.physicsBody_) >= bodies_.size())
        return nullptr;
    return bodies_[static_cast<size_t>(rb.physicsBody_)].get();
}

// Puts the slot into the body it belongs to now: its rigidbody's, or one of its own.
void BulletWorld::Resolve(int si) {
    Slot& s = slots_[static_cast<size_t>(si)];
    Collider& c = *s.collider;
    Rigidbody* rb = c.attachedRigidbody();
    Body* rbBody = rb ? BodyOf(*rb) : nullptr;
    bool trigger = c.isTrigger;
    Body* target;
    if (!trigger && rbBody) {
        target = rbBody;
    } else {
        target = s.body && s.body->ownerSlot == si ? s.body : nullptr;
        if (!target) {
            Detach(si);
            target = CreateBody(false);
            target->ownerSlot = si;
        }
        const Rigidbody* mover = rbBody ? rb : nullptr;
        if (!target->inWorld || target->mover != mover || target->trigger != trigger) {
            target->mover = mover;
            target->trigger = trigger;
            target->dirty = true;
            target->group = -1;  // filters to be set again
        }
    }
    Visit(*target);
    if (s.body == target) return;
    Detach(si);
    s.body = target;
    target->incoming.push_back(si);
    target->dirty = true;
}

// Leaves the current body: a body of its own goes with it, a rigidbody's loses the child at its
// next rebuild.
void BulletWorld::Detach(int si) {
    Slot& s = slots_[static_cast<size_t>(si)];
    Body* old = s.body;
    if (!old) return;
    s.body = nullptr;
    if (old->ownerSlot == si) {
        DestroyBody(old);
        return;
    }
    old->dirty = true;
    Visit(*old);
}

void BulletWorld::ReleaseSlot(int si) {
    Detach(si);
    Slot& s = slots_[static_cast<size_t>(si)];
    s = Slot{};
    freeSlots_.push_back(si);
}

// --- rigidbody state ---------------------------------------------------------------------------

Vector3 BulletWorld::gravity() const {
    return ToVec(gravity_);
}

void BulletWorld::SetGravity(const Vector3& g) {
    gravity_ = ToBt(g);
    world_->setGravity(gravity_);
    for (auto& b : bodies_)
        if (b->rigidbody && !b->applied.kinematic) {
            ConfigureMotion(*b);
            b->object->activate(true);
        }
}

Vector3 BulletWorld::Velocity(const Rigidbody& rb) const {
    const Body* b = BodyOf(rb);
    return b ? ToVec(b->object->getLinearVelocity()) : Vector3(0);
}

void BulletWorld::SetVelocity(Rigidbody& rb, const Vector3& v) {
    Body* b = BodyOf(rb);
    if (!b || b->applied.kinematic) return;
    b->object->setLinearVelocity(ToBt(v));
    b->object->activate(true);
}

Vector3 BulletWorld::AngularVelocity(const Rigidbody& rb) const {
    const Body* b = BodyOf(rb);
    return b ? ToVec(b->object->getAngularVelocity()) : Vector3(0);
}

void BulletWorld::SetAngularVelocity(Rigidbody& rb, const Vector3& w) {
    Body* b = BodyOf(rb);
    if (!b || b->applied.kinematic) return;
    b->object->setAngularVelocity(ToBt(w));
    b->object->activate(true);
}

void BulletWorld::AddForce(Rigidbody& rb, const Vector3& force) {
    Body* b = BodyOf(rb);
    if (!b || b->applied.kinematic) return;
    b->object->applyCentralForce(ToBt(force));
    b->object->activate(true);
}

void BulletWorld::AddImpulse(Rigidbody& rb, const Vector3& impulse) {
    Body* b = BodyOf(rb);
    if (!b || b->applied.kinematic) return;
    b->object->applyCentralImpulse(ToBt(impulse));
    b->object->activate(true);
}

void BulletWorld::ApplyKinematic(Rigidbody& rb) {
    Body* b = BodyOf(rb);
    if (b && b->applied.kinematic != rb.isKinematic) SwitchKinematic(*b);
}

bool BulletWorld::IsAwake(const Rigidbody& rb) const {
    const Body* b = BodyOf(rb);
    return b && b->object->isActive();
}

}  // namespace engine
