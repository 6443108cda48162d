// tween.h — moves and turns over a duration in scaled time, eased in-out sine by default
// (0.5 - 0.5 cos(pi t)), with an optional completion callback. Targets are weak: a tween whose
// object is destroyed is dropped without calling back.
//
//   engine::Tweens::RotateLocal(hinge, {0, -1, 0}, 90, 1).OnComplete([this] { ... });
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"

namespace engine {

class Transform;
class GameObject;
class Component;

enum class Ease { Linear, InOutSine };
float Evaluate(Ease ease, float t);

class Tween {
public:
    Tween() = default;
    Tween(uint32_t index, uint32_t generation) : index_(index), generation_(generation) {}
    Tween& OnComplete(std::function<void()> fn);
    Tween& SetEase(Ease ease);
    // Also drop the tween (without completion) when `owner` is destroyed.
    Tween& SetLink(Component& owner);
    bool IsActive() const;
    void Kill();  // stops where it is, no completion

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

class TweenSystem {
public:
    enum class Kind : uint8_t { LocalX, LocalY, LocalZ, RotateLocal };
    Tween Add(Transform& target, Kind kind, float to, Vector3 axis, float duration);
    // Frame step 9.
    void Advance(float scaledDeltaTime, uint64_t frame);
    size_t activeCount() const { return active_; }

private:
    struct Entry {
        Ref<GameObject> target;
        Ref<Component> link;
        bool linked = false;
        Kind kind = Kind::LocalX;
        Ease ease = Ease::InOutSine;
        float from = 0, to = 0;
        Vector3 axis{0, 1, 0};
        Quaternion startRotation{1, 0, 0, 0};
        float duration = 0, elapsed = 0;
        uint64_t createdFrame = 0;
        std::function<void()> onComplete;
        uint32_t generation = 1;
        bool used = false;
    };
    void Apply(Entry& e, float eased);
    void Free(uint32_t index);
    std::vector<Entry> entries_;
    std::vector<uint32_t> free_;
    size_t active_ = 0;
    friend class Tween;
};

// The tweening facility of the running world.
namespace Tweens {
Tween MoveLocalX(Transform& target, float to, float duration);
Tween MoveLocalY(Transform& target, float to, float duration);
Tween MoveLocalZ(Transform& target, float to, float duration);
// Turns by `degrees` about `localAxis` (in the target's own space), relative to its rotation now.
Tween RotateLocal(Transform& target, Vector3 localAxis, float degrees, float duration);
}  // namespace Tweens

}  // namespace engine
