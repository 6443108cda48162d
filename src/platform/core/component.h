// component.h — behaviour attached to a GameObject, with the engine's lifecycle:
//   Awake      when created (scene load, instantiation, AddComponent), or on first activation
//              for an object that was inactive; for a scene load every Awake precedes any Start
//   OnEnable / OnDisable   with the enabled flag and the object's activation
//   Start      once, before the first Update, in execution order
//   Update     every frame while active and enabled
//   OnDestroy  when the component or its object is destroyed (only if it had awoken)
// plus contact-begin and trigger-enter callbacks from physics. Execution order is a per-type
// integer (lower first), then creation order.
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"

namespace engine {

class GameObject;
class Transform;
class World;
class Collider;
struct TypeInfo;

// What a contact-begin callback learns about the other side.
struct Collision {
    Collider* collider = nullptr;      // the other collider
    GameObject* gameObject = nullptr;  // the other collider's object
    Vector3 point{0, 0, 0};
    Vector3 normal{0, 1, 0};
    float impulse = 0;
};

namespace detail {
template <class T>
struct UpdateProbe;
}  // namespace detail

class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    const TypeInfo& type() const { return *type_; }

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInParent() const;
    template <class T>
    T* GetComponentInChildren() const;

    // Timed sequences run on behalf of this component: the first step runs inside this call.
    // They stop when the component is destroyed or its object is deactivated.
    SequenceHandle StartSequence(Sequence sequence);
    void StopSequence(SequenceHandle& handle);
    void StopAllSequences();

    // Runs `fn` after `seconds` of scaled time, unless this component is destroyed first.
    void Invoke(std::function<void()> fn, float seconds);
    void CancelInvokes();

    // Physics callbacks, raised on the components of both objects.
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnTriggerEnter(Collider& other) {}

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDestroy() {}

private:
    GameObject* gameObject_ = nullptr;
    const TypeInfo* type_ = nullptr;
    uint64_t creationIndex_ = 0;
    int executionOrder_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
    std::vector<uint32_t> sequences_;  // scheduler entries owned by this component
    friend class World;
    friend class GameObject;
    friend class SequenceScheduler;
    template <class T>
    friend struct detail::UpdateProbe;
};

namespace detail {
// Whether a component type has an Update of its own, so the frame loop calls only those that do.
// `&T::Update` names Component's own unless T or a class between declares an Update; it is out of
// reach (as a friend of Component) only when that declaration is protected or private, which
// counts as having one too.
template <class T>
struct UpdateProbe {
    template <class U>
    static constexpr bool Declared(decltype(&U::Update)*) {
        return !std::is_same_v<decltype(&U::Update), void (Component::*)()>;
    }
    template <class U>
    static constexpr bool Declared(...) {
        return true;
    }
    static constexpr bool value = Declared<T>(nullptr);
};
}  // namespace detail

}  // namespace engine
