/*
 * Evaluates keyed channels at a given time and writes the results into a pose. Sample goes through
 * the channels, gets each value from SampleChannel and stores it in the part of the joint that the
 * channel's path names.
 */
#include "platform/animation/animation_clip.h"

#include <algorithm>

namespace engine {

Vector4 AnimationClip::SampleChannel(const Channel& c, float time) {
    if (c.times.empty()) return Vector4(0);
    if (time <= c.times.front()) return c.values.front();
    if (time >= c.times.back()) return c.values.back();
    // The first key after `time`: the value lies between it and the one before.
    const size_t next =
        size_t(std::upper_bound(c.times.begin(), c.times.end(), time) - c.times.begin());
    // The two early returns leave `time` strictly between the first and last keys, so both `prev`
    // and `next` are valid indices.
    const size_t prev = next - 1;
    const Vector4 &a = c.values[prev], &b = c.values[next];
    if (c.interpolation == Interpolation::Step) return a;
    const float span = c.times[next] - c.times[prev];
    const float t = span > 0 ? (time - c.times[prev]) / span : 0;
    if (c.path != Path::Rotation) return a + (b - a) * t;
    // Keys store xyzw but the constructor takes w first; the result goes back to xyzw below.
    const Quaternion qa(a.w, a.x, a.y, a.z), qb(b.w, b.x, b.y, b.z);
    const Quaternion q = glm::slerp(qa, glm::dot(qa, qb) < 0 ? -qb : qb, t);
    return Vector4(q.x, q.y, q.z, q.w);
}

void AnimationClip::Sample(float time, std::vector<JointPose>& pose) const {
    for (const Channel& c : channels) {
        // A channel for a joint the pose does not have is skipped.
        if (c.joint < 0 || size_t(c.joint) >= pose.size()) continue;
        const Vector4 v = SampleChannel(c, time);
        JointPose& j = pose[size_t(c.joint)];
        switch (c.path) {
            case Path::Translation:
                j.translation = Vector3(v);
                break;
            case Path::Scale:
                j.scale = Vector3(v);
                break;
            case Path::Rotation:
                j.rotation = glm::normalize(Quaternion(v.w, v.x, v.y, v.z));
                break;
        }
    }
}

}  // namespace engine
