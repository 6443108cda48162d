/*
 * Keeps a tree of local poses and derives world poses from it. Setters store local values,
 * converting world input through the parent first, and then call MarkDirty, which invalidates the
 * cached matrices of the whole subtree. localToWorldMatrix rebuilds a matrix only when it is next
 * asked for, pulling in the parents it needs. SetParent relinks the tree and also keeps the
 * object's active state and the world's root list in step.
 */
#include "platform/core/transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace engine {

// Walks the whole subtree even where it is already dirty: stopping early would skip change counts
// and observer calls for the later moves.
void Transform::MarkDirty() {
    dirty_ = true;
    ++changeCount_;
    if (observer_) observer_->OnTransformChanged(observerKey_);
    for (Transform* c : children_) c->MarkDirty();
}

void Transform::SetLocalPosition(const Vector3& p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::SetLocalRotation(const Quaternion& q) {
    localRotation_ = glm::normalize(q);
    MarkDirty();
}
void Transform::SetLocalScale(const Vector3& s) {
    localScale_ = s;
    MarkDirty();
}

const Matrix4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        // Scale applies first, then rotation, then translation: with scale 2, no rotation and
        // position x = 3, a local x of 1 lands at 5 in the parent's space.
        Matrix4 local = glm::translate(Matrix4(1.0f), localPosition_) *
                        glm::mat4_cast(localRotation_) * glm::scale(Matrix4(1.0f), localScale_);
        world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
        dirty_ = false;
    }
    return world_;
}

Vector3 Transform::position() const {
    return Vector3(localToWorldMatrix()[3]);
}

// Composed from the local rotations up the chain instead of taken from the matrix, so scale does
// not disturb it.
Quaternion Transform::rotation() const {
    Quaternion q = localRotation_;
    for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
    return glm::normalize(q);
}

Vector3 Transform::lossyScale() const {
    Vector3 s = localScale_;
    for (const Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
    return s;
}

void Transform::SetPosition(const Vector3& p) {
    if (!parent_) {
        SetLocalPosition(p);
        return;
    }
    SetLocalPosition(parent_->InverseTransformPoint(p));
}

void Transform::SetRotation(const Quaternion& q) {
    if (!parent_) {
        SetLocalRotation(q);
        return;
    }
    SetLocalRotation(glm::inverse(parent_->rotation()) * q);
}

void Transform::SetPositionAndRotation(const Vector3& p, const Quaternion& q) {
    SetPosition(p);
    SetRotation(q);
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    return Vector3(localToWorldMatrix() * Vector4(local, 1.0f));
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    return Vector3(glm::inverse(localToWorldMatrix()) * Vector4(world, 1.0f));
}

void Transform::RotateLocal(const Vector3& axis, float degrees) {
    SetLocalRotation(localRotation_ * AngleAxis(degrees, axis));
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) return 0;
    auto& s = parent_->children_;
    return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

// Matches one path part per level against direct children, taking the first of equal names without
// trying the others later. An empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : t->children_)
            if (c->gameObject().name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        t = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(t);
}

// A transform counts as its own child here, which also lets SetParent refuse to parent it to
// itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor) return true;
    return false;
}

void Transform::RemoveChild(Transform* child) {
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

void Transform::SetParent(Transform* newParent, bool keepWorldPose) {
    if (newParent == parent_) return;
    if (newParent && newParent->IsChildOf(*this)) return;  // would make a cycle
    // The world pose is read before the links change, since it depends on the old parent.
    Vector3 worldPos = position();
    Quaternion worldRot = rotation();
    Vector3 worldScale = lossyScale();

    GameObject& go = gameObject();
    bool wasActive = go.activeInHierarchy();
    bool wasRoot = parent_ == nullptr;
    if (parent_) parent_->RemoveChild(this);
    parent_ = newParent;
    if (parent_) parent_->children_.push_back(this);

    if (keepWorldPose) {
        Vector3 parentScale = parent_ ? parent_->lossyScale() : Vector3(1);
        // The fields are written directly so that the one MarkDirty below covers all three.
        localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPos) : worldPos;
        localRotation_ =
            parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * worldRot) : worldRot;
        // Divided per axis: world scale 2 under a parent of scale 4 becomes local 0.5.
        localScale_ = worldScale / parentScale;
    }
    MarkDirty();

    go.RefreshActiveInHierarchy(parent_ ? parent_->gameObject().activeInHierarchy() : true);
    if (!go.inScene_) return;
    World& world = go.world();
    // The root list is corrected before the activation calls, so code they run finds it matching
    // the new parent.
    if (wasRoot && parent_) world.RemoveRootPublic(go);
    if (!wasRoot && !parent_) world.AddRootPublic(go);
    bool nowActive = go.activeInHierarchy();
    if (!wasActive && nowActive) world.OnActivated(go);
    if (wasActive && !nowActive) world.OnDeactivated(go);
}

}  // namespace engine
