// transform.h — position, rotation and scale of a GameObject relative to its parent, and the
// ordered list of its children. The world pose is derived and cached; any change marks the
// subtree dirty and bumps a change counter that physics uses to follow moves made by code.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/transform_observer.h"

namespace engine {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : gameObject_(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return *gameObject_; }

    // Local pose, relative to the parent.
    const Vector3& localPosition() const { return localPosition_; }
    const Quaternion& localRotation() const { return localRotation_; }
    const Vector3& localScale() const { return localScale_; }
    Vector3 localEulerAngles() const { return QuaternionToEuler(localRotation_); }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalEulerAngles(const Vector3& degrees) {
        SetLocalRotation(EulerToQuaternion(degrees));
    }
    void SetLocalScale(const Vector3& s);

    // World pose.
    Vector3 position() const;
    Quaternion rotation() const;
    Vector3 eulerAngles() const { return QuaternionToEuler(rotation()); }
    Vector3 lossyScale() const;
    const Matrix4& localToWorldMatrix() const;
    void SetPosition(const Vector3& p);
    void SetRotation(const Quaternion& q);
    void SetEulerAngles(const Vector3& degrees) { SetRotation(EulerToQuaternion(degrees)); }
    void SetPositionAndRotation(const Vector3& p, const Quaternion& q);

    // Directions in world space: local +X, +Y and the look direction -Z.
    Vector3 right() const { return rotation() * kRight; }
    Vector3 up() const { return rotation() * kUp; }
    Vector3 forward() const { return rotation() * kForward; }
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    Vector3 TransformDirection(const Vector3& local) const { return rotation() * local; }

    // Turns by `degrees` about `axis`, the axis given in this transform's own local space.
    void RotateLocal(const Vector3& axis, float degrees);
    void Translate(const Vector3& delta) { SetLocalPosition(localPosition_ + delta); }

    Transform* parent() const { return parent_; }
    // Re-parents; with keepWorldPose the object stays where it is in the world, without it the
    // local pose is kept and the object moves with its new parent. Null makes it a root.
    void SetParent(Transform* newParent, bool keepWorldPose = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    const std::vector<Transform*>& children() const { return children_; }
    int GetSiblingIndex() const;
    Transform* Find(std::string_view path) const;  // "Child/Grandchild"
    bool IsChildOf(const Transform& ancestor) const;

    // Counts every change of the world pose of this transform (its own or an ancestor's).
    uint64_t changeCount() const { return changeCount_; }
    // One observer at a time hears of those changes as they happen (null: none).
    void SetObserver(TransformObserver* observer, int key) {
        observer_ = observer;
        observerKey_ = key;
    }
    TransformObserver* observer() const { return observer_; }
    int observerKey() const { return observerKey_; }

private:
    void MarkDirty();
    void RemoveChild(Transform* child);

    GameObject* gameObject_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_{1, 0, 0, 0};
    Vector3 localScale_{1, 1, 1};
    mutable Matrix4 world_{1.0f};
    mutable bool dirty_ = true;
    uint64_t changeCount_ = 0;
    TransformObserver* observer_ = nullptr;
    int observerKey_ = -1;
    friend class GameObject;
    friend class World;
};

}  // namespace engine
