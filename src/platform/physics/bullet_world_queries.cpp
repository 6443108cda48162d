// BulletWorld's queries: rays and sphere overlaps, judged per collider (layer, trigger, ignored
// subtree) rather than per Bullet body.
#include <algorithm>
#include <limits>

#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/physics/bullet_world.h"
#include "platform/physics/bullet_world_internal.h"
#include "platform/physics/layer_mask.h"

namespace engine {
using namespace bullet;
namespace {

// A ray origin this far inside a shape counts as starting inside it.
constexpr float kInsideTolerance = 1e-4f;

}  // namespace

// Rays and both overlap paths share this one filter. isTrigger and the layer are read live from
// the collider, not from the built shape, so a change counts at once, before the next sync. A null
// ignore excludes nothing.
bool BulletWorld::Accepts(const Collider& c, uint32_t mask, bool triggers,
                          const Transform* ignore) const {
    if (!LayerInMask(c.gameObject().layer(), mask)) return false;
    if (c.isTrigger && !triggers) return false;
    if (ignore && c.transform().IsChildOf(*ignore)) return false;
    return true;
}

// Brings the point into the child's own frame, where the shape is centred on the origin, and
// measures it there against dims. The pose holds only rotation and translation and dims are
// already scaled, so the result is in world units. The child must be a valid index into both
// b.children and the compound, which BuildChildren fills in the same order.
float BulletWorld::SignedDistance(const Body& b, int child, const btVector3& point) const {
    const Slot& s = slots_[static_cast<size_t>(b.children[static_cast<size_t>(child)])];
    btTransform pose = b.object->getWorldTransform() * b.compound->getChildTransform(child);
    Vector3 p = ToVec(pose.invXform(point));
    switch (s.kind) {
        case Collider::Shape::Kind::Box: {
            // With half extents (1, 1, 1), the point (4, 5, 0) gives q = (3, 4, -1): outside is 5
            // and inside 0. The point (0.5, 0, 0) gives q = (-0.5, -1, -1): outside is 0 and
            // inside -0.5, the way to the nearest face.
            Vector3 q = glm::abs(p) - s.dims;
            float outside = glm::length(glm::max(q, Vector3(0)));
            float inside = std::min(std::max({q.x, q.y, q.z}), 0.0f);
            return outside + inside;
        }
        case Collider::Shape::Kind::Sphere:
            return glm::length(p) - s.dims.x;
        case Collider::Shape::Kind::Capsule: {
            // The nearest point of the capsule's core segment, which runs along local y. With
            // radius 0.5 and half cylinder 1, the point (0, 2, 0) clamps to (0, 1, 0) and lies 0.5
            // outside.
            Vector3 onAxis(0, std::clamp(p.y, -s.dims.y, s.dims.y), 0);
            return glm::length(p - onAxis) - s.dims.x;
        }
    }
    return 0;
}

bool BulletWorld::AcceptsAny(const Body& b, uint32_t mask, bool triggers,
                             const Transform* ignore) const {
    for (int si : b.children) {
        const Slot& s = slots_[static_cast<size_t>(si)];
        // Until its next rebuild a body may still list slots that have moved to another body or
        // lost their collider; those must not count.
        if (s.body == &b && s.collider && Accepts(*s.collider, mask, triggers, ignore)) return true;
    }
    return false;
}

// Serves a single rayTest. m_closestHitFraction steers the search: for a nearest hit it shrinks
// with each accepted hit, while for `all` it stays put until a stop layer is hit.
struct BulletWorld::RayCollector : btCollisionWorld::RayResultCallback {
    const BulletWorld& self;
    uint32_t mask;
    bool triggers;
    const Transform* ignore;
    btVector3 from, to;
    float length;
    std::vector<RaycastHit>* all;
    uint32_t stop;
    RaycastHit best;
    bool found = false;
    float stopDistance = std::numeric_limits<float>::infinity();

    RayCollector(const BulletWorld& w, uint32_t m, bool t, const Transform* ig, const btVector3& f,
                 const btVector3& e, float len, std::vector<RaycastHit>* a, uint32_t s)
        : self(w), mask(m), triggers(t), ignore(ig), from(f), to(e), length(len), all(a), stop(s) {}

    // The broadphase found the body along the ray: its shapes are tested only when one of its
    // colliders could be reported. Each hit is still judged per collider below.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // This replaces Bullet's own group and mask test, so the broadphase groups play no part in
        // rays.
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!self.AcceptsAny(*static_cast<const Body*>(object->getUserPointer()), mask, triggers,
                             ignore))
            return false;
        ++self.counts_.rayBodies;
        return true;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r,
                             bool normalInWorldSpace) override {
        // For a compound, Bullet passes the child index as the triangle index. Without one, -1 is
        // read as child 0, both by SlotAt and by the max below.
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = self.ColliderAt(r.m_collisionObject, child, nullptr);
        // Returning the fraction unchanged drops the hit and leaves the ray's reach as it was, so
        // a rejected collider hides nothing behind it.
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
        // A near-zero normal is passed on as it is, since normalizing it would divide by almost
        // nothing.
        hit.normal = ToVec(n.fuzzyZero() ? n : n.normalized());
        // The ray is exactly `length` long, so fraction 0.25 of a 20 metre ray is a distance of 5.
        hit.distance = r.m_hitFraction * length;
        m_collisionObject = r.m_collisionObject;
        if (all) {
            all->push_back(hit);
            // Hits may arrive in any order, so a later, nearer stop lowers the limit again: a stop
            // at 7 and then one at 4 leaves 4.
            if (LayerInMask(hit.gameObject->layer(), stop) && hit.distance <= stopDistance) {
                // Bullet reports only hits nearer than this from now on.
                stopDistance = hit.distance;
                m_closestHitFraction = r.m_hitFraction;
            }
            return m_closestHitFraction;
        }
        found = true;
        // No comparison is needed: Bullet reports only hits nearer than m_closestHitFraction, so
        // each one beats the last.
        best = hit;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

// Without `all`, both `best` and `found` must be given, and `best` is written only on a hit. With
// `all`, hits are appended without clearing the vector first, and `found` stays false.
void BulletWorld::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                          uint32_t layerMask, bool includeTriggers, const Transform* ignore,
                          RaycastHit* best, bool* found, std::vector<RaycastHit>* all,
                          uint32_t stopLayers) {
    if (found) *found = false;
    float len = glm::length(direction);
    // Written as negations so that NaN is turned away along with zero and negative values.
    if (!(len > 0) || !(maxDistance > 0)) return;
    Vector3 dir = direction / len;
    btVector3 from = ToBt(origin), to = ToBt(origin + dir * maxDistance);
    RayCollector cb(*this, layerMask, includeTriggers, ignore, from, to, maxDistance, all,
                    stopLayers);
    world_->rayTest(from, to, cb);
    if (all) {
        // Hits found before the stop that lie past it go.
        all->erase(
            std::remove_if(all->begin(), all->end(),
                           [&](const RaycastHit& h) { return h.distance > cb.stopDistance; }),
            all->end());
        // Hits gathered at 9, 2 and a stop at 4 have been cut to 2 and 4 by now. Equal distances
        // end up in no set order.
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
        // The body's bounds only say that something may be near, so each child is measured by
        // itself.
        for (size_t k = 0; k < b.children.size(); ++k) {
            ++self.counts_.overlapColliders;
            Collider* c = self.ColliderAt(object, static_cast<int>(k), nullptr);
            if (!c || !self.Accepts(*c, mask, triggers, ignore)) continue;
            if (self.SignedDistance(b, static_cast<int>(k), center) <= radius) out.push_back(c);
        }
        return true;
    }
};

void BulletWorld::IndexLayers() {
    for (auto& list : byLayer_) list.clear();
    for (size_t i = 0; i < slots_.size(); ++i) {
        const Slot& s = slots_[i];
        if (!s.used || !s.collider) continue;
        int layer = s.collider->gameObject().layer();
        // A layer outside 0 to 31 has no list, and indexing with it would run past the array.
        if (layer >= 0 && layer < 32) byLayer_[layer].push_back(static_cast<int>(i));
    }
    layersStale_ = false;
    layersSeen_ = GameObject::layerChanges();
}

void BulletWorld::OverlapSphere(const Vector3& center, float radius, uint32_t layerMask,
                                bool includeTriggers, const Transform* ignore,
                                std::vector<Collider*>& out) {
    // Cleared before the radius check, so a rejected query also leaves an empty result.
    out.clear();
    // Turns away negative and NaN radii. Zero is allowed and finds the colliders that contain the
    // centre or touch it.
    if (!(radius >= 0)) return;
    btVector3 c = ToBt(center), r(radius, radius, radius);
    if (layersStale_ || layersSeen_ != GameObject::layerChanges()) IndexLayers();
    size_t population = 0;
    for (int layer = 0; layer < 32; ++layer)
        if (LayerInMask(layer, layerMask)) population += byLayer_[layer].size();
    // A sensor looking for the player among a crowd of walls and enemies tests the player
    // alone; a wide mask goes through the tree, which skips what is far away.
    constexpr size_t kTreeShare = 4;
    // With 200 slots, a mask holding 50 colliders uses the lists (200 is not above 200) and one
    // holding 51 uses the tree. The two paths fill `out` in different orders, so callers cannot
    // rely on its order.
    if (population * kTreeShare > slots_.size()) {
        OverlapCollector cb(*this, c, radius, layerMask, includeTriggers, ignore, out);
        broadphase_->aabbTest(c - r, c + r, cb);
        return;
    }
    btVector3 lo = c - r, hi = c + r;
    for (int layer = 0; layer < 32; ++layer) {
        if (!LayerInMask(layer, layerMask)) continue;
        for (int si : byLayer_[layer]) {
            ++counts_.overlapColliders;
            const Slot& s = slots_[static_cast<size_t>(si)];
            // As the tree would see it: in a body in the world, as one of its children, with
            // bounds that reach the sphere's box.
            const Body* b = s.body;
            // s.child dates from the last rebuild, so a slot that has since changed body may carry
            // an index that is out of range or names another slot there. SignedDistance would then
            // measure the wrong shape.
            if (!s.collider || !b || !b->inWorld || s.child < 0 ||
                static_cast<size_t>(s.child) >= b->children.size() ||
                b->children[static_cast<size_t>(s.child)] != si)
                continue;
            // These bounds enclose the whole body, not just this collider; they are a cheap
            // rejection before the exact distance.
            const btBroadphaseProxy* proxy = b->object->getBroadphaseHandle();
            if (!proxy || !TestAabbAgainstAabb2(proxy->m_aabbMin, proxy->m_aabbMax, lo, hi))
                continue;
            if (!Accepts(*s.collider, layerMask, includeTriggers, ignore)) continue;
            if (SignedDistance(*b, s.child, c) <= radius) out.push_back(s.collider);
        }
    }
}

}  // namespace engine
