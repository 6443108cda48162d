// BulletWorld's step: the simulation advanced, dynamic poses written back, and the pairs that
// began touching collected.
#include <algorithm>

#include "platform/core/transform.h"
#include "platform/physics/bullet_world.h"
#include "platform/physics/bullet_world_internal.h"
#include "platform/physics/rigidbody.h"

namespace engine {
using namespace bullet;
namespace {

// A pair counts as apart only after this many steps without contact points: a resting body
// loses its points for a step now and then (when it falls asleep, for one), which is no new
// landing; a real bounce is in the air far longer.
constexpr uint8_t kSeparationSteps = 3;

uint64_t PairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (uint64_t(a) << 32) | b;
}

}  // namespace

void BulletWorld::Step(float dt) {
    world_->stepSimulation(dt, 0);  // exactly one step of dt
    WriteBack();
    CollectContacts();
}

void BulletWorld::WriteBack() {
    for (Body* bp : rigidBodies_) {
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

}  // namespace engine
