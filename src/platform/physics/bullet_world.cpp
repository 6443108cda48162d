#include "platform/physics/bullet_world.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/layer_mask.h"
#include "platform/physics/rigidbody.h"

namespace engine {
namespace {

// Broadphase groups: fixed bodies (no rigidbody) never meet each other.
constexpr int kFixedGroup = 1;
constexpr int kMovingGroup = 2;
// Two colliders touch while their closest points are nearer than this (metres); the small slack
// keeps a resting pair from flickering between touching and not.
constexpr float kTouchDistance = 0.01f;
// A pair counts as apart only after this many steps without contact points: a resting body
// loses its points for a step now and then (when it falls asleep, for one), which is no new
// landing; a real bounce is in the air far longer.
constexpr uint8_t kSeparationSteps = 3;
// Code moves of non-dynamic bodies up to this much per step carry their speed into contacts.
constexpr float kMaxCarriedMove = 0.5f;  // metres (25 m/s)
constexpr float kMaxCarriedTurn = 0.8f;  // radians (40 rad/s)
// A ray origin this far inside a shape counts as starting inside it.
constexpr float kInsideTolerance = 1e-4f;
constexpr float kMinExtent = 1e-4f;

btVector3 ToBt(const Vector3& v) {
    return {v.x, v.y, v.z};
}
Vector3 ToVec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(const Quaternion& q) {
    return {q.x, q.y, q.z, q.w};
}
Quaternion ToQuat(const btQuaternion& b) {
    Quaternion q;
    q.x = b.x();
    q.y = b.y();
    q.z = b.z();
    q.w = b.w();
    return q;
}

btTransform PoseOf(const Transform& t) {
    return btTransform(ToBt(t.rotation()), ToBt(t.position()));
}

// A pair bounces as much as the bouncier side and slides with the geometric mean of frictions.
btScalar CombineRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return std::max(a->getRestitution(), b->getRestitution());
}
btScalar CombineFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return std::min(std::sqrt(a->getFriction() * b->getFriction()), btScalar(10));
}

uint64_t PairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (uint64_t(a) << 32) | b;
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
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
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
}

void BulletWorld::RemoveCollider(Collider& collider) {
    if (collider.physicsSlot_ < 0) return;
    // Queries and contacts skip the slot from now on; its shape leaves at the next sync.
    slots_[static_cast<size_t>(collider.physicsSlot_)].collider = nullptr;
    collider.physicsSlot_ = -1;
}

void BulletWorld::AddRigidbody(Rigidbody& rb) {
    if (rb.physicsBody_ >= 0) return;
    Body* b = CreateBody(true);
    b->rigidbody = &rb;
    b->mover = &rb;
    rb.physicsBody_ = b->index;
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
}

void BulletWorld::ReleaseSlot(int si) {
    Detach(si);
    Slot& s = slots_[static_cast<size_t>(si)];
    s = Slot{};
    freeSlots_.push_back(si);
}

// --- sync --------------------------------------------------------------------------------------

void BulletWorld::Sync() {
    // Which body each collider belongs in, and what changed about it.
    for (size_t i = 0; i < slots_.size(); ++i) {
        Slot& s = slots_[i];
        if (!s.used || !s.collider) continue;
        Collider& c = *s.collider;
        uint64_t change = c.transform().changeCount();
        bool moved = change != s.seenChange;
        Collider::Shape shape = c.shape();
        if (moved || resolveAll_ || s.needsResolve || !s.body ||
            shape.isTrigger != s.built.isTrigger) {
            Resolve(static_cast<int>(i));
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
    }
    resolveAll_ = false;
    // Unregistered colliders leave their bodies.
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].used && !slots_[i].collider && slots_[i].body) Detach(static_cast<int>(i));
    // Empty compounds first, so no shape about to be rebuilt is still held by one.
    for (auto& b : bodies_)
        if (b->dirty) ClearChildren(*b);
    for (auto& bp : bodies_) {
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
    // Slots of colliders that left are free now that no compound holds their shapes.
    for (size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].used && !slots_[i].collider) ReleaseSlot(static_cast<int>(i));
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
    for (int si : b.children) {
        Slot& s = slots_[static_cast<size_t>(si)];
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

// --- step --------------------------------------------------------------------------------------

void BulletWorld::Step(float dt) {
    world_->stepSimulation(dt, 0);  // exactly one step of dt
    WriteBack();
    CollectContacts();
}

void BulletWorld::WriteBack() {
    for (auto& bp : bodies_) {
        Body& b = *bp;
        if (!b.rigidbody || b.applied.kinematic || !b.inWorld || !b.object->isActive()) continue;
        const btTransform& pose = b.object->getWorldTransform();
        Transform& t = b.rigidbody->transform();
        t.SetPositionAndRotation(ToVec(pose.getOrigin()), ToQuat(pose.getRotation()));
        // The simulation moved it, not code.
        b.seenChange = t.changeCount();
        for (int si : b.children) {
            Slot& s = slots_[static_cast<size_t>(si)];
            if (s.collider) s.seenChange = s.collider->transform().changeCount();
        }
    }
}

int BulletWorld::SlotAt(const Body& b, int child) const {
    if (child < 0) child = 0;
    if (static_cast<size_t>(child) >= b.children.size()) return -1;
    return b.children[static_cast<size_t>(child)];
}

Collider* BulletWorld::ColliderAt(const btCollisionObject* object, int child, int* slotOut) const {
    const Body* b = static_cast<const Body*>(object->getUserPointer());
    int si = SlotAt(*b, child);
    if (slotOut) *slotOut = si;
    if (si < 0) return nullptr;
    const Slot& s = slots_[static_cast<size_t>(si)];
    return s.body == b ? s.collider : nullptr;
}

void BulletWorld::CollectContacts() {
    touches_.clear();
    int manifolds = dispatcher_->getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        btPersistentManifold* manifold = dispatcher_->getManifoldByIndexInternal(m);
        int n = manifold->getNumContacts();
        for (int p = 0; p < n; ++p) {
            const btManifoldPoint& pt = manifold->getContactPoint(p);
            if (pt.getDistance() >= kTouchDistance) continue;
            int s0, s1;
            Collider* a = ColliderAt(manifold->getBody0(), pt.m_index0, &s0);
            Collider* b = ColliderAt(manifold->getBody1(), pt.m_index1, &s1);
            if (!a || !b || a == b) continue;
            uint64_t key =
                PairKey(slots_[static_cast<size_t>(s0)].id, slots_[static_cast<size_t>(s1)].id);
            if (!touches_.empty() && touches_.back().key == key) {
                touches_.back().contact.impulse += pt.getAppliedImpulse();
                continue;
            }
            Contact c;
            c.a = a;
            c.b = b;
            c.point = 0.5f * (ToVec(pt.getPositionWorldOnA()) + ToVec(pt.getPositionWorldOnB()));
            c.normal = ToVec(pt.m_normalWorldOnB);  // on b, towards a
            c.impulse = pt.getAppliedImpulse();
            touches_.push_back({key, c});
        }
    }
    std::sort(touches_.begin(), touches_.end(),
              [](const Touch& x, const Touch& y) { return x.key < y.key; });
    // One entry per pair; the impulses of all its points add up.
    size_t w = 0;
    for (size_t r = 0; r < touches_.size(); ++r) {
        if (w > 0 && touches_[w - 1].key == touches_[r].key) {
            touches_[w - 1].contact.impulse += touches_[r].contact.impulse;
            continue;
        }
        touches_[w++] = touches_[r];
    }
    touches_.resize(w);
    // New pairs are those that were not touching, or had been apart long enough.
    begun_.clear();
    nextTouching_.clear();
    nextMissed_.clear();
    size_t prev = 0;
    auto keepMissing = [&](size_t j) {
        if (missed_[j] + 1 < kSeparationSteps) {
            nextTouching_.push_back(touching_[j]);
            nextMissed_.push_back(static_cast<uint8_t>(missed_[j] + 1));
        }
    };
    for (const Touch& t : touches_) {
        while (prev < touching_.size() && touching_[prev] < t.key) keepMissing(prev++);
        if (prev < touching_.size() && touching_[prev] == t.key)
            ++prev;
        else
            begun_.push_back(t.contact);
        nextTouching_.push_back(t.key);
        nextMissed_.push_back(0);
    }
    while (prev < touching_.size()) keepMissing(prev++);
    touching_.swap(nextTouching_);
    missed_.swap(nextMissed_);
}

// --- queries -----------------------------------------------------------------------------------

bool BulletWorld::Accepts(const Collider& c, uint32_t mask, bool triggers,
                          const Transform* ignore) const {
    if (!LayerInMask(c.gameObject().layer(), mask)) return false;
    if (c.isTrigger && !triggers) return false;
    if (ignore && c.transform().IsChildOf(*ignore)) return false;
    return true;
}

float BulletWorld::SignedDistance(const Body& b, int child, const btVector3& point) const {
    const Slot& s = slots_[static_cast<size_t>(b.children[static_cast<size_t>(child)])];
    btTransform pose = b.object->getWorldTransform() * b.compound->getChildTransform(child);
    Vector3 p = ToVec(pose.invXform(point));
    switch (s.kind) {
        case Collider::Shape::Kind::Box: {
            Vector3 q = glm::abs(p) - s.dims;
            float outside = glm::length(glm::max(q, Vector3(0)));
            float inside = std::min(std::max({q.x, q.y, q.z}), 0.0f);
            return outside + inside;
        }
        case Collider::Shape::Kind::Sphere:
            return glm::length(p) - s.dims.x;
        case Collider::Shape::Kind::Capsule: {
            Vector3 onAxis(0, std::clamp(p.y, -s.dims.y, s.dims.y), 0);
            return glm::length(p - onAxis) - s.dims.x;
        }
    }
    return 0;
}

struct BulletWorld::RayCollector : btCollisionWorld::RayResultCallback {
    const BulletWorld& self;
    uint32_t mask;
    bool triggers;
    const Transform* ignore;
    btVector3 from, to;
    float length;
    std::vector<RaycastHit>* all;
    RaycastHit best;
    bool found = false;

    RayCollector(const BulletWorld& w, uint32_t m, bool t, const Transform* ig, const btVector3& f,
                 const btVector3& e, float len, std::vector<RaycastHit>* a)
        : self(w), mask(m), triggers(t), ignore(ig), from(f), to(e), length(len), all(a) {}

    // Layers and triggers are judged per collider below, not per body.
    bool needsCollision(btBroadphaseProxy*) const override { return true; }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = self.ColliderAt(r.m_collisionObject, child, nullptr);
        if (!c || !self.Accepts(*c, mask, triggers, ignore)) return m_closestHitFraction;
        const Body& body = *static_cast<const Body*>(r.m_collisionObject->getUserPointer());
        if (self.SignedDistance(body, std::max(child, 0), from) < -kInsideTolerance)
            return m_closestHitFraction;  // the ray starts inside it
        RaycastHit hit;
        hit.collider = c;
        hit.gameObject = &c->gameObject();
        hit.point = ToVec(from.lerp(to, r.m_hitFraction));
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() *
                                               r.m_hitNormalLocal;
        hit.normal = ToVec(n.fuzzyZero() ? n : n.normalized());
        hit.distance = r.m_hitFraction * length;
        m_collisionObject = r.m_collisionObject;
        if (all) {
            all->push_back(hit);
            return m_closestHitFraction;  // keep looking further along
        }
        found = true;
        best = hit;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

void BulletWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                          uint32_t layerMask, bool includeTriggers, const Transform* ignore,
                          RaycastHit* best, bool* found, std::vector<RaycastHit>* all) {
    if (found) *found = false;
    float len = glm::length(direction);
    if (!(len > 0) || !(maxDistance > 0)) return;
    Vector3 dir = direction / len;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
    RayCollector cb(*this, layerMask, includeTriggers, ignore, from, to, maxDistance, all);
    world_->rayTest(from, to, cb);
    if (all) {
        std::sort(all->begin(), all->end(),
                  [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    } else if (cb.found) {
        *best = cb.best;
        *found = true;
    }
}

struct BulletWorld::OverlapCollector : btBroadphaseAabbCallback {
    const BulletWorld& self;
    btVector3 center;
    float radius;
    uint32_t mask;
    bool triggers;
    const Transform* ignore;
    std::vector<Collider*>& out;

    OverlapCollector(const BulletWorld& w, const btVector3& c, float r, uint32_t m, bool t,
                     const Transform* ig, std::vector<Collider*>& o)
        : self(w), center(c), radius(r), mask(m), triggers(t), ignore(ig), out(o) {}

    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const Body& b = *static_cast<const Body*>(object->getUserPointer());
        for (size_t k = 0; k < b.children.size(); ++k) {
            Collider* c = self.ColliderAt(object, static_cast<int>(k), nullptr);
            if (!c || !self.Accepts(*c, mask, triggers, ignore)) continue;
            if (self.SignedDistance(b, static_cast<int>(k), center) <= radius) out.push_back(c);
        }
        return true;
    }
};

void BulletWorld::OverlapSphere(const Vector3& center, float radius, uint32_t layerMask,
                                bool includeTriggers, const Transform* ignore,
                                std::vector<Collider*>& out) {
    out.clear();
    if (!(radius >= 0)) return;
    btVector3 c = ToBt(center), r(radius, radius, radius);
    OverlapCollector cb(*this, c, radius, layerMask, includeTriggers, ignore, out);
    broadphase_->aabbTest(c - r, c + r, cb);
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
