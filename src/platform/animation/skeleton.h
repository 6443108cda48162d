// skeleton.h — the joints a skinned model bends by: each joint's parent, its rest placement
// relative to that parent, and its inverse bind matrix (from the model's space into the joint's
// at rest). A pose is one JointPose a joint; SkinMatrices turns it into the matrices the GPU
// skins vertices with (joint in model space times inverse bind).
#pragma once

#include <string>
#include <vector>

#include "platform/core/math.h"

namespace engine {

// A joint's placement relative to its parent: scale, then rotation, then translation.
struct JointPose {
    Vector3 translation{0, 0, 0};
    Quaternion rotation{1, 0, 0, 0};
    Vector3 scale{1, 1, 1};

    Matrix4 Matrix() const;
    // `a` towards `b` by `t` (0..1): positions and scales linearly, rotations the short way.
    static JointPose Mix(const JointPose& a, const JointPose& b, float t);
};

class Skeleton {
public:
    // Enough for a figure's body, hands and face, and within what every WebGL2 and GLES3
    // device gives a vertex shader (256 vectors; a matrix takes four).
    static constexpr size_t kMaxJoints = 48;

    struct Joint {
        std::string name;
        int parent = -1;     // into joints; -1 for a root
        Matrix4 base{1.0f};  // a root's placement in the model (its non-joint ancestors)
        JointPose rest;      // relative to the parent (or base)
        Matrix4 inverseBind{1.0f};
    };

    std::vector<Joint> joints;

    // Orders the joints for evaluation, parents first; false with the reason when a parent is
    // out of range or the parents form a loop. Call once the joints are filled in.
    bool Link(std::string& error);
    // Every joint at rest.
    std::vector<JointPose> RestPose() const;
    // The joint's index by name, -1 if none has it.
    int Find(const std::string& name) const;
    // One skin matrix a joint for `pose` (as many as the joints; missing ones stay at rest).
    void SkinMatrices(const std::vector<JointPose>& pose, std::vector<Matrix4>& out) const;
    // The joints' placements in the model's space for `pose`.
    void ModelMatrices(const std::vector<JointPose>& pose, std::vector<Matrix4>& out) const;

private:
    std::vector<int> order_;  // parents before their children
};

}  // namespace engine
