// animation_clip.h — one animation of a skinned model: keyed translations, rotations and scales
// of its joints over time, each channel sampled linearly (rotations along the shorter arc) or
// held from key to key (step). Times before the first key take the first, after the last the
// last; callers that loop wrap the time themselves.
#pragma once

#include <string>
#include <vector>

#include "platform/animation/skeleton.h"

namespace engine {

class AnimationClip {
public:
    enum class Path { Translation, Rotation, Scale };
    enum class Interpolation { Linear, Step };
    struct Channel {
        int joint = 0;  // into the skeleton's joints
        Path path = Path::Rotation;
        Interpolation interpolation = Interpolation::Linear;
        std::vector<float> times;     // seconds, rising
        std::vector<Vector4> values;  // one a key: xyz, or a rotation's xyzw
    };

    std::string name;
    float duration = 0;  // the last key of any channel
    std::vector<Channel> channels;

    // Sets the joints the clip keys in `pose` to their values at `time`; the others keep theirs.
    void Sample(float time, std::vector<JointPose>& pose) const;
    // One channel's value at `time`.
    static Vector4 SampleChannel(const Channel& channel, float time);
};

}  // namespace engine
