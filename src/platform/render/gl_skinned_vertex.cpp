/*
 * Holds the GLSL vertex stage that poses a figure with its joint matrices, places it with a
 * per-instance model matrix, and passes position, normal, tangent and material values on.
 */
#include "platform/render/gl_skinned_vertex.h"

namespace engine::gl {

// The text opens with #version because GLSL ES accepts nothing before it; MAX_JOINTS has to be
// defined after that line. The normal is divided by the squared length of the model's columns
// before the model matrix is applied, which gives the inverse-transpose result: at scale 2 along
// x, its x becomes 2 / 4 = 1/2.
const char* const kSkinnedVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
layout(location = 9) in vec4 iExtra;
layout(location = 10) in vec2 aUv;
layout(location = 11) in vec4 aTangent;
layout(location = 12) in vec4 aJoints;
layout(location = 13) in vec4 aWeights;
uniform mat4 uViewProj;
// Joint in the model's space times its inverse bind matrix, one a joint of the figure.
uniform mat4 uJoints[MAX_JOINTS];
invariant gl_Position;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vTangent;
flat out vec4 vColor;
flat out vec4 vEmission;
flat out float vMetallic;
void main() {
    mat4 skin = aWeights.x * uJoints[int(aJoints.x)] + aWeights.y * uJoints[int(aJoints.y)] +
                aWeights.z * uJoints[int(aJoints.z)] + aWeights.w * uJoints[int(aJoints.w)];
    vec3 pos = (skin * vec4(aPos, 1.0)).xyz;
    // Joints rotate and scale evenly: their 3x3 part bends normals and tangents as it bends the
    // surface.
    vec3 normal = mat3(skin) * aNormal;
    vec3 tangent = mat3(skin) * aTangent.xyz;
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec3 s = vec3(length(iModel0.xyz), length(iModel1.xyz), length(iModel2.xyz));
    vec4 world = model * vec4(pos, 1.0);
    vWorldPos = world.xyz;
    vNormal = mat3(model) * (normal / max(s * s, vec3(1e-8)));
    vTangent = vec4(mat3(model) * tangent, aTangent.w);
    vUv = aUv;
    vColor = iColor;
    vEmission = iEmission;
    vMetallic = iExtra.z;
    gl_Position = uViewProj * world;
}
)";

}  // namespace engine::gl
