/*
 * Walks an object along the corners that Navigation finds. SearchPath fills the corner list from
 * the foot position to the stored destination; Update then uses the list up from the front, moving
 * and turning the transform and recording the velocity. The destination outlives a failed search
 * and a warp, so SearchPath can be called again, while ResetPath forgets it.
 */
#include "platform/navigation/nav_agent.h"

#include <cmath>

#include "platform/animation/animator.h"
#include "platform/animation/skinned_animator.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/navigation/navigation.h"

namespace engine {

Vector3 NavAgent::FootPosition() const {
    return transform().position() - Vector3(0, baseOffset, 0);
}

void NavAgent::Start() {
    gameObject().world().GetFacility<Navigation>().EnsureBuilt();
}

bool NavAgent::SetDestination(Vector3 target) {
    destination_ = target;
    hasDestination_ = true;
    return SearchPath();
}

// Null returns false and leaves the old destination and path alone. The object's position is read
// once, so a target that moves is not followed.
bool NavAgent::SetDestinationObject(GameObject* target) {
    return target && SetDestination(target->transform().position());
}

// Drops the old path first, so a failed search leaves the agent without one. HasArrived() is then
// true as well; the return value tells the two cases apart.
bool NavAgent::SearchPath() {
    hasPath_ = false;
    corners_.clear();
    if (!hasDestination_) return false;
    Navigation& nav = gameObject().world().GetFacility<Navigation>();
    if (!nav.EnsureBuilt() || !nav.FindPath(FootPosition(), destination_, corners_)) return false;
    // FindPath returns true only with at least one corner, so there is one to erase. If it was the
    // only one, the path is empty and the next Update with time passing ends it.
    corners_.erase(corners_.begin());  // the start: where the agent stands
    hasPath_ = true;
    return true;
}

void NavAgent::ResetPath() {
    hasPath_ = false;
    hasDestination_ = false;
    corners_.clear();
    velocity_ = {0, 0, 0};
}

void NavAgent::Warp(Vector3 position) {
    Vector3 onMesh = position;
    // onMesh is written only on success, so with no navmesh near, the agent goes to the position
    // as given.
    gameObject().world().GetFacility<Navigation>().SamplePosition(position, 2, onMesh);
    transform().SetPosition(onMesh + Vector3(0, baseOffset, 0));
    hasPath_ = false;
    corners_.clear();
    velocity_ = {0, 0, 0};
    // A warp is no walk: the figure's footsteps and stride take no count of the jump.
    std::vector<Animator*> animators;
    gameObject().GetComponentsInChildren(animators);
    for (Animator* a : animators) a->ResetTravel();
    std::vector<SkinnedAnimator*> figures;
    gameObject().GetComponentsInChildren(figures);
    for (SkinnedAnimator* f : figures) f->ResetTravel();
}

float NavAgent::remainingDistance() const {
    if (!hasPath_) return 0;
    float d = 0;
    Vector3 at = FootPosition();
    for (const Vector3& c : corners_) {
        d += glm::length(c - at);
        at = c;
    }
    return d;
}

void NavAgent::OnDisable() {
    velocity_ = {0, 0, 0};
}

void NavAgent::Update() {
    float dt = Time::deltaTime();
    // Cleared first, so a frame without a path or without time reports no movement; the return
    // below also keeps dt out of the division by zero.
    velocity_ = {0, 0, 0};
    if (!hasPath_ || dt <= 0) return;
    Vector3 start = FootPosition();
    Vector3 at = start;
    float step = speed * dt;
    float left = remainingDistance() - stoppingDistance;
    bool arriving = left <= step;  // this frame takes it to where it stops
    // Cuts the step to what is left before the stopping distance. With speed 3.5, dt 0.1, 0.5 m to
    // go and stoppingDistance 0.25, the step drops from 0.35 to 0.25 and the agent arrives.
    // Already inside the distance, it is 0.
    step = std::min(step, std::max(left, 0.0f));
    // One frame may pass several corners: each one reached uses up its share of the step. The
    // division below is sound because d is greater than a positive step there.
    while (step > 0 && !corners_.empty()) {
        Vector3 to = corners_.front() - at;
        float d = glm::length(to);
        if (d <= step) {
            at = corners_.front();
            corners_.erase(corners_.begin());
            step -= d;
        } else {
            at += to * (step / d);
            step = 0;
        }
    }
    // With a stopping distance, corners remain when the agent arrives, so arriving has to end the
    // path too.
    if (corners_.empty() || arriving) {
        corners_.clear();
        hasPath_ = false;
    }
    Vector3 moved = at - start;
    velocity_ = moved / dt;
    // Face where it walks, turning at most angularSpeed this frame.
    Vector3 flat(moved.x, 0, moved.z);
    Quaternion rotation = transform().rotation();
    if (glm::length(flat) > 1e-5f) {
        float yaw = glm::degrees(std::atan2(-flat.x, -flat.z));  // forward is -Z
        Quaternion want = EulerToQuaternion({0, yaw, 0});
        float angle = glm::degrees(glm::angle(glm::normalize(glm::inverse(rotation) * want)));
        float maxTurn = angularSpeed * dt;
        // The share of the turn allowed this frame: 90 degrees to go at 360 per second and dt 0.02
        // allows 7.2, so t is 0.08. Small turns finish at once.
        float t = angle > maxTurn && angle > 0 ? maxTurn / angle : 1.0f;
        rotation = glm::slerp(rotation, want, t);
    }
    transform().SetPositionAndRotation(at + Vector3(0, baseOffset, 0), rotation);
}

void NavAgent::Reflect(TypeBuilder<NavAgent>& type) {
    type.Field("speed", &NavAgent::speed).Range(0, 100);
    type.Field("angularSpeed", &NavAgent::angularSpeed).Range(0, 10000);
    type.Field("stoppingDistance", &NavAgent::stoppingDistance).Range(0, 100);
    type.Field("baseOffset", &NavAgent::baseOffset);
    type.Method("SetDestination", &NavAgent::SetDestination);
    type.Method("SetDestinationObject", &NavAgent::SetDestinationObject);
    type.Method("SearchPath", &NavAgent::SearchPath);
    type.Method("ResetPath", &NavAgent::ResetPath);
    type.Method("Warp", &NavAgent::Warp);
    type.Method("SetSpeed", &NavAgent::SetSpeed);
    type.Method("HasArrived", &NavAgent::HasArrived);
}

}  // namespace engine

ENGINE_REGISTER_TYPE(engine::NavAgent)
