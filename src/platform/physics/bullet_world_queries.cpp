// BulletWorld's queries: rays and sphere overlaps, judged per collider (layer, trigger, ignored
// subtree) rather than per Bullet body.
#include <algorithm>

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

}  // namespace engine
