/*
 * Turns a pose, given joint by joint relative to the parents, into matrices for skinning. Link
 * must succeed first: it checks the parents and records an order in which each parent precedes its
 * children. ModelMatrices follows that order to chain the local matrices, and SkinMatrices then
 * applies the inverse binds.
 */
#include "platform/animation/skeleton.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

Matrix4 JointPose::Matrix() const {
    Matrix4 m = glm::mat4_cast(rotation);
    // Scaling the rotation's columns equals rotation times scale, so the scale acts first, along
    // the joint's own axes.
    m[0] *= scale.x;
    m[1] *= scale.y;
    m[2] *= scale.z;
    m[3] = Vector4(translation, 1);
    return m;
}

JointPose JointPose::Mix(const JointPose& a, const JointPose& b, float t) {
    JointPose out;
    out.translation = a.translation + (b.translation - a.translation) * t;
    out.scale = a.scale + (b.scale - a.scale) * t;
    // Normalised lerp along the shorter arc: for the small steps between blended clips it is
    // as good as a slerp and never divides by a vanishing sine.
    Quaternion q = b.rotation;
    // q and -q are the same rotation; a negative dot means the blend would take the longer way
    // round.
    if (glm::dot(a.rotation, q) < 0) q = -q;
    Quaternion r = a.rotation * (1 - t) + q * t;
    const float len = glm::length(r);
    out.rotation = len > 1e-8f ? r / len : a.rotation;
    return out;
}

bool Skeleton::Link(std::string& error) {
    order_.clear();
    const size_t n = joints.size();
    std::vector<int> state(n, 0);  // 1 being placed, 2 placed
    for (size_t i = 0; i < n; ++i) {
        // Checked for every joint up front, because the walk below uses parents as indices without
        // looking again.
        const int p = joints[i].parent;
        if (p < -1 || p >= int(n) || p == int(i)) {
            error = "joint " + std::to_string(i) + " ('" + joints[i].name +
                    "') has a parent out of range";
            return false;
        }
    }
    for (size_t start = 0; start < n; ++start) {
        std::vector<int> chain;
        // Climbs from `start` to a root or a placed joint, then places the chain backwards. With
        // parents 1, 2 and -1, joint 0 gathers 0, 1, 2 and they are placed as 2, 1, 0. Each chain
        // is placed whole before the next starts, so meeting state 1 means this chain has come
        // back on itself.
        for (int j = int(start); j >= 0 && state[size_t(j)] != 2; j = joints[size_t(j)].parent) {
            if (state[size_t(j)] == 1) {
                error = "joints '" + joints[size_t(j)].name + "' and its parents form a loop";
                return false;
            }
            state[size_t(j)] = 1;
            chain.push_back(j);
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            state[size_t(*it)] = 2;
            order_.push_back(*it);
        }
    }
    return true;
}

std::vector<JointPose> Skeleton::RestPose() const {
    std::vector<JointPose> pose;
    pose.reserve(joints.size());
    for (const Joint& j : joints) pose.push_back(j.rest);
    return pose;
}

// When names repeat, the lowest index wins.
int Skeleton::Find(const std::string& name) const {
    for (size_t i = 0; i < joints.size(); ++i)
        if (joints[i].name == name) return int(i);
    return -1;
}

void Skeleton::ModelMatrices(const std::vector<JointPose>& pose, std::vector<Matrix4>& out) const {
    out.resize(joints.size());
    for (int i : order_) {
        const Joint& j = joints[size_t(i)];
        const Matrix4 local = size_t(i) < pose.size() ? pose[size_t(i)].Matrix() : j.rest.Matrix();
        // The parent's entry already holds its matrix for this pose, thanks to the order from
        // Link.
        out[size_t(i)] = (j.parent >= 0 ? out[size_t(j.parent)] : j.base) * local;
    }
}

void Skeleton::SkinMatrices(const std::vector<JointPose>& pose, std::vector<Matrix4>& out) const {
    ModelMatrices(pose, out);
    // Done in place once the model matrices are complete; multiplying inside the loop above would
    // pass a parent's inverse bind on to its children.
    for (size_t i = 0; i < joints.size(); ++i) out[i] = out[i] * joints[i].inverseBind;
}

}  // namespace engine
