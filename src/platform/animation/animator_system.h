// animator_system.h — advances the event cycles of every enabled animator at frame step 10, then
// poses the skinned figures from them (so a pose sees this frame's parameters and steps).
#pragma once

#include <vector>

#include "platform/core/facility.h"

namespace engine {

class Animator;
class SkinnedAnimator;
class World;

class AnimatorSystem : public Facility {
public:
    explicit AnimatorSystem(World&) {}
    int Order() const override { return 90; }  // before the cutscenes
    void Advance(float dt, float unscaledDt) override;

    void Add(Animator& animator);
    void Remove(Animator& animator);
    void Add(SkinnedAnimator& figure);
    void Remove(SkinnedAnimator& figure);

private:
    std::vector<Animator*> animators_;  // null where one left during an advance
    std::vector<SkinnedAnimator*> figures_;
    bool advancing_ = false;
};

}  // namespace engine
