#include "platform/render/gl_shader_sources.h"

#include "platform/animation/skeleton.h"

namespace engine::gl {

// What every lit vertex stage hands on besides the surface, flat: the frame's values and the
// batch's first lamps. llvmpipe (Mesa 22) loads a fragment stage's uniforms pixel by pixel, a
// gather of eight scalars for every component used, while a flat input is read once per block
// of pixels; a vertex stage loads its uniforms once. Completed like the fragment stage (POINTS,
// SPOTS, FLAT_LIGHTS: how many of the batch's first lamps come this way, FLAT_CONES: how many of
// its first spots' cones).
const char* const kLitVertexFrame = R"(#ifndef POINTS
#define POINTS 0
#define SPOTS 0
#endif
#ifndef FLAT_LIGHTS
#define FLAT_LIGHTS 0
#endif
#ifndef FLAT_CONES
#define FLAT_CONES 0
#endif
#define LIGHTS (POINTS + SPOTS)
uniform vec3 uCameraPos;
uniform vec3 uAmbient;
uniform float uBounce;
uniform float uOcclusion;
uniform vec3 uVolumeOrigin;
uniform vec3 uVolumeInvExtent;
uniform float uVolumeCell;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uExposure;
uniform vec2 uLift;
uniform float uKeep;
#if LIGHTS > 0
uniform vec4 uLightPosRange[LIGHTS];
uniform vec3 uLightColor[LIGHTS];
#endif
#if FLAT_CONES > 0
uniform vec4 uSpotCone[SPOTS];
uniform float uSpotBias[SPOTS];
#endif
out vec3 vVolume;           // the surface in the baked volume's coordinates (0..1 over it)
flat out vec4 vEye;         // xyz the camera; w the highlight's bias (plain) or the metalness (model)
flat out vec4 vAmbient;     // rgb the ambient colour, a the bounce's strength, both times exposure
flat out vec4 vFog;         // rgb its colour, a its density
flat out vec4 vTone;        // the occlusion's strength, the brightness's lift and deepen, uKeep
flat out vec4 vVolumeStep;  // xyz one step off the surface along a unit normal, in volume units;
                            // w the highlight's scale (plain)
#if FLAT_LIGHTS > 0
flat out vec4 vLightPosRange[FLAT_LIGHTS];
flat out vec4 vLightColor[FLAT_LIGHTS];
#endif
#if FLAT_CONES > 0
flat out vec4 vSpotCone[FLAT_CONES];  // see spotCone
#endif

// sRGB to linear, close enough for a material's colour.
vec3 toLinear(vec3 c) { return c * c * (c * 0.3 + 0.7); }

void passFrame(vec3 world) {
    vVolume = (world - uVolumeOrigin) * uVolumeInvExtent;
    vVolumeStep = vec4(uVolumeInvExtent * (uVolumeCell * 0.6), 0.0);
    vEye = vec4(uCameraPos, 0.0);
    vAmbient = vec4(uAmbient, uBounce) * uExposure;
    vFog = vec4(uFogColor, uFogDensity);
    vTone = vec4(uOcclusion, uLift, uKeep);
#if FLAT_LIGHTS > 0
    for (int i = 0; i < FLAT_LIGHTS; ++i) {
        vLightPosRange[i] = uLightPosRange[i];
        vLightColor[i] = vec4(uLightColor[i], 0.0);
    }
#endif
#if FLAT_CONES > 0
    for (int k = 0; k < FLAT_CONES; ++k)
        vSpotCone[k] = vec4(uSpotCone[k].xyz * uSpotCone[k].w, uSpotBias[k]);
#endif
}
)";

// The highlight is the squared falloff max(1 - k (1 - R.L), 0)^2 times the specular strength s,
// folded into one multiply-add: (bias + scale R.L)^2 with both scaled by sqrt(s). Both lit stages
// take it (a plain surface's vertex stage, a model's fragment stage, whose roughness varies over
// its texture), right after their defines: its precision is its own.
const char* const kLobeOf = R"(
highp vec2 lobeOf(highp float roughness, highp float specular) {
    highp float k = mix(96.0, 6.0, roughness) * 0.0625, root = sqrt(specular);
    return vec2((1.0 - k) * root, k * root);
}
)";

namespace {
// `source` with `defines` and the highlight's terms after its first line (#version).
std::string Completed(const char* source, const std::string& defines) {
    std::string out = source;
    out.insert(out.find('\n') + 1, defines + kLobeOf);
    return out;
}
}  // namespace

std::string LitVertex(const char* body, const std::string& defines) {
    return Completed(body, defines + kLitVertexFrame);
}

const char* const kWorldVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 8) in vec4 iEmission;
layout(location = 9) in vec4 iExtra;
uniform mat4 uViewProj;
invariant gl_Position;
out vec4 vWorldPos;  // w: the texture's u
out vec4 vNormal;    // w: the texture's v
flat out vec4 vColor;     // linear
flat out vec4 vEmission;  // rgb times exposure, a the roughness
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec3 s = vec3(length(iModel0.xyz), length(iModel1.xyz), length(iModel2.xyz));
    vec4 world = model * vec4(aPos, 1.0);
    // Rotation times scale: the inverse transpose is the rotation times 1/scale.
    vec3 normal = mat3(model) * (aNormal / max(s * s, vec3(1e-8)));
    // Box-projected texture coordinates in metres, so textures tile at a fixed size.
    vec3 p = aPos * s;
    vec3 n = abs(aNormal);
    vec2 uv = (n.x >= n.y && n.x >= n.z) ? p.zy : (n.y >= n.z ? p.xz : p.xy);
    uv *= iExtra.xy;
    vWorldPos = vec4(world.xyz, uv.x);
    vNormal = vec4(normal, uv.y);
    vColor = vec4(toLinear(iColor.rgb), iColor.a);
    vEmission = vec4(iEmission.rgb * uExposure, iEmission.a);
    passFrame(world.xyz);
    vec2 lobe = lobeOf(iEmission.a, (1.0 - iEmission.a) * 0.6);
    vEye.w = lobe.x;
    vVolumeStep.w = lobe.y;
    gl_Position = uViewProj * world;
}
)";

// A model's vertices carry their own texture coordinates and tangents. With SKINNED (and
// MAX_JOINTS) the vertex is first bent by up to four joints, whose weights add up to 1.
const char* const kModelVertex = R"(#version 300 es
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
#ifdef SKINNED
layout(location = 12) in vec4 aJoints;
layout(location = 13) in vec4 aWeights;
// Joint in the model's space times its inverse bind matrix, one a joint of the figure.
uniform mat4 uJoints[MAX_JOINTS];
#endif
uniform mat4 uViewProj;
invariant gl_Position;
out vec4 vWorldPos;  // w: the texture's u
out vec4 vNormal;    // w: the texture's v
out vec4 vTangent;
flat out vec4 vColor;     // linear
flat out vec4 vEmission;  // rgb times exposure, a the roughness
void main() {
#ifdef SKINNED
    mat4 skin = aWeights.x * uJoints[int(aJoints.x)] + aWeights.y * uJoints[int(aJoints.y)] +
                aWeights.z * uJoints[int(aJoints.z)] + aWeights.w * uJoints[int(aJoints.w)];
    vec3 pos = (skin * vec4(aPos, 1.0)).xyz;
    // Joints rotate and scale evenly: their 3x3 part bends normals and tangents as it bends the
    // surface.
    vec3 normal = mat3(skin) * aNormal;
    vec3 tangent = mat3(skin) * aTangent.xyz;
#else
    vec3 pos = aPos;
    vec3 normal = aNormal;
    vec3 tangent = aTangent.xyz;
#endif
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec3 s = vec3(length(iModel0.xyz), length(iModel1.xyz), length(iModel2.xyz));
    vec4 world = model * vec4(pos, 1.0);
    vWorldPos = vec4(world.xyz, aUv.x);
    vNormal = vec4(mat3(model) * (normal / max(s * s, vec3(1e-8))), aUv.y);
    vTangent = vec4(mat3(model) * tangent, aTangent.w);
    vColor = vec4(toLinear(iColor.rgb), iColor.a);
    vEmission = vec4(iEmission.rgb * uExposure, iEmission.a);
    passFrame(world.xyz);
    vEye.w = iExtra.z;  // metalness
    gl_Position = uViewProj * world;
}
)";

std::string SkinnedModelVertex(const std::string& defines) {
    return LitVertex(kModelVertex, "#define SKINNED\n#define MAX_JOINTS " +
                                       std::to_string(Skeleton::kMaxJoints) + "\n" + defines);
}

// Depth only: fills the depth buffer first, so the lit pass shades each pixel once.
const char* const kDepthVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
uniform mat4 uViewProj;
invariant gl_Position;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPos, 1.0);
    gl_Position = uViewProj * world;
}
)";

const char* const kDepthFragment = R"(#version 300 es
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(0.0); }
)";

// Built per number of point and spot lights (POINTS, SPOTS; 8 at most together), with or
// without a texture (TEXTURED) and with or without the player's brightness (BRIGHTNESS): a draw is
// shaded with exactly the lights its batch lists, in loops of fixed length that index plain
// uniforms, and only spots pay for a cone. A software rasterizer pays dearly for a loop whose
// length or whose light indices vary from pixel to pixel, and runs every branch for every pixel.
// The frame's values, the first FLAT_LIGHTS lamps and FLAT_CONES spot cones come flat from the
// vertex stage (kLitVertexFrame); only shadows and what is past those are uniforms here.
const char* const kWorldFragment = R"(#version 300 es
precision highp float;
precision highp sampler2D;
precision highp sampler3D;
#define LIGHTS (POINTS + SPOTS)
#if LIGHTS > 0
// The points first, then the spots.
uniform vec4 uLightPosRange[LIGHTS];  // xyz position, w 1 / range^2
uniform vec3 uLightColor[LIGHTS];     // linear colour times intensity times exposure
#endif
#if FLAT_LIGHTS > 0
flat in vec4 vLightPosRange[FLAT_LIGHTS];
flat in vec4 vLightColor[FLAT_LIGHTS];
#endif
#if SPOTS > 0
// The cone as a line in the cosine: clamp(dot(L, xyz) * w + bias), xyz the spot's reversed
// direction.
uniform vec4 uSpotCone[SPOTS];
uniform float uSpotBias[SPOTS];
#if FLAT_CONES > 0
flat in vec4 vSpotCone[FLAT_CONES];
#endif
#endif
#define SHADOWS (SHADOW_POINTS + SHADOW_SPOTS)
#if SHADOWS > 0
// The shadowed lamps come first among the points and among the spots: their maps' views
// (to the light's clip space) and tiles (uv = ndc.xy * xy + zw) in that order.
uniform highp sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix[SHADOWS];
uniform vec4 uShadowTile[SHADOWS];
#endif
uniform sampler3D uVolume;
uniform sampler2D uAlbedo;
#ifdef MODEL
uniform sampler2D uNormalMap;   // tangent space
uniform sampler2D uMetalRough;  // g roughness, b metalness
in vec4 vTangent;
#endif
in vec4 vWorldPos;  // w: the texture's u
in vec4 vNormal;    // w: the texture's v
in vec3 vVolume;
flat in vec4 vColor;
flat in vec4 vEmission;
flat in vec4 vEye;
flat in vec4 vAmbient;
flat in vec4 vFog;       // display space: the camera's background, and the density
flat in vec4 vTone;      // occlusion, lift (towards sqrt(c)), deepen (towards c * c), keep
flat in vec4 vVolumeStep;
out vec4 fragColor;

// exp(-y) for y >= 0 as (1 + y / 8)^-8: three squarings and a division instead of software
// GL's long exp. Exact to 0.001 up to y = 0.1, where the picture is dark, and within 0.035
// everywhere.
vec3 expNeg(vec3 y) {
    vec3 a = 1.0 + y * 0.125;
    a *= a;
    a *= a;
    return 1.0 / (a * a);
}

// Shading terms shared by every lamp of the pixel: the highlight is (gLobeBias + gLobeScale
// R.L)^2 (see lobeOf).
vec3 gN, gR, gAlbedo;
float gLobeBias, gLobeScale;

#if LIGHTS > 0
// The batch's lamp i: the first FLAT_LIGHTS come flat from the vertex stage.
vec4 lampPosRange(int i) {
#if FLAT_LIGHTS > 0
    if (i < FLAT_LIGHTS) return vLightPosRange[min(i, FLAT_LIGHTS - 1)];
#endif
    return uLightPosRange[i];
}
vec3 lampColor(int i) {
#if FLAT_LIGHTS > 0
    if (i < FLAT_LIGHTS) return vLightColor[min(i, FLAT_LIGHTS - 1)].rgb;
#endif
    return uLightColor[i];
}

// Lamp i's light on this pixel, `L` towards it and `d2` its squared distance, times `cone`.
// No branches: past its range a lamp's window is 0, so one listed for a mesh it misses adds
// nothing. The falloff is window(d / range)^2 / (1 + d^2): inverse square, softened near
// the lamp.
vec3 lamp(int i, vec3 L, float d2, float cone) {
    float ndl = max(dot(gN, L), 0.0);
    float x2 = d2 * lampPosRange(i).w;  // (d / range)^2
    float w = max(1.0 - x2 * x2, 0.0);
    float f = w * w / (1.0 + d2) * cone * ndl;
    // No exp or pow for the highlight: software GL pays dearly for them per light and pixel.
    float lobe = max(gLobeBias + gLobeScale * dot(gR, L), 0.0);
    return lampColor(i) * f * (gAlbedo + vec3(lobe * lobe));
}
#endif

#if SPOTS > 0
// Spot k's cone as clamp(dot(L, xyz) + w): xyz its reversed direction times the cone's scale,
// w the bias. The first FLAT_CONES come flat from the vertex stage: each of the five uniform
// components would cost software GL a gather per pixel.
vec4 spotCone(int k) {
#if FLAT_CONES > 0
    if (k < FLAT_CONES) return vSpotCone[min(k, FLAT_CONES - 1)];
#endif
    return vec4(uSpotCone[k].xyz * uSpotCone[k].w, uSpotBias[k]);
}
#endif

#if SHADOWS > 0
// How much of shadow map s's lamp reaches `p`: 1 outside the map's view (a ceiling lamp's map
// looks down; what it does not see stays lit), one filtered comparison inside.
float shadowOf(int s, vec3 p) {
    vec4 c = uShadowMatrix[s] * vec4(p, 1.0);
    vec3 ndc = c.xyz / max(c.w, 1e-5);
    float inside = step(max(abs(ndc.x), abs(ndc.y)), 1.0) * step(0.0, c.w);
    vec2 uv = ndc.xy * uShadowTile[s].xy + uShadowTile[s].zw;
    float lit = texture(uShadowMap, vec3(uv, ndc.z * 0.5 + 0.5));
    return mix(1.0, lit, inside);
}
#endif

void main() {
    vec3 pos = vWorldPos.xyz;
    vec2 uv = vec2(vWorldPos.w, vNormal.w);
    vec3 N = normalize(vNormal.xyz);
    if (!gl_FrontFacing) N = -N;
    vec3 toEye = vEye.xyz - pos;
    float eyeDistance = length(toEye);
    vec3 V = toEye / max(eyeDistance, 1e-4);
#if defined(TEXTURED) || defined(MODEL)
    vec4 tex = texture(uAlbedo, uv);
#else
    const vec4 tex = vec4(1.0);  // most of the building is plain paint: no fetch to pay for
#endif
    // The colour texture is sRGB, so it samples linear; the material's colour came linear.
    vec3 albedo = vColor.rgb * tex.rgb;
#ifdef MODEL
    // The normal map bends N along the surface's tangent frame.
    vec3 T = vTangent.xyz - N * dot(N, vTangent.xyz);
    T *= inversesqrt(max(dot(T, T), 1e-12));
    vec3 B = cross(N, T) * (vTangent.w < 0.0 ? -1.0 : 1.0);
    vec3 bump = texture(uNormalMap, uv).xyz * 2.0 - 1.0;
    N = normalize(T * bump.x + B * bump.y + N * bump.z);
    vec2 metalRough = texture(uMetalRough, uv).gb;
    float roughness = clamp(vEmission.a * metalRough.x, 0.04, 1.0);
    float metal = vEye.w * metalRough.y;
    // No image-based reflections to show a metal's colour: it keeps some diffuse and a
    // stronger highlight.
    albedo *= 1.0 - 0.6 * metal;
    vec2 lobe = lobeOf(roughness, (1.0 - roughness) * mix(0.6, 1.2, metal));
    gLobeBias = lobe.x;
    gLobeScale = lobe.y;
#else
    gLobeBias = vEye.w;  // one roughness over the surface: its lobe from the vertex stage
    gLobeScale = vVolumeStep.w;
#endif

    vec3 lit = vec3(0.0);
    gN = N;
    gR = reflect(-V, N);  // the mirror direction of the view, for the highlight
    gAlbedo = albedo;
#if SHADOWS > 0
    // Looked up a little off the surface (more the farther from the eye), so that it does not
    // shadow itself.
    vec3 shadowAt = pos + normalize(vNormal.xyz) * (gl_FrontFacing ? 1.0 : -1.0) *
                    (0.02 + 0.004 * eyeDistance);
#endif
#if SHADOW_POINTS > 0
    for (int i = 0; i < SHADOW_POINTS; ++i) {
        vec3 L = lampPosRange(i).xyz - pos;
        float d2 = dot(L, L);
        lit += lamp(i, L * inversesqrt(max(d2, 1e-8)), d2, shadowOf(i, shadowAt));
    }
#endif
#if POINTS > SHADOW_POINTS
    for (int i = SHADOW_POINTS; i < POINTS; ++i) {
        vec3 L = lampPosRange(i).xyz - pos;
        float d2 = dot(L, L);
        lit += lamp(i, L * inversesqrt(max(d2, 1e-8)), d2, 1.0);
    }
#endif
#if SPOTS > 0
    for (int k = 0; k < SPOTS; ++k) {
        int i = POINTS + k;
        vec3 L = lampPosRange(i).xyz - pos;
        float d2 = dot(L, L);
        L *= inversesqrt(max(d2, 1e-8));
        vec4 c = spotCone(k);
        float cone = clamp(dot(L, c.xyz) + c.w, 0.0, 1.0);
        float reach = cone * cone;
#if SHADOW_SPOTS > 0
        // Spots' maps follow the points' (k < SHADOW_SPOTS are shadowed).
        if (k < SHADOW_SPOTS) reach *= shadowOf(SHADOW_POINTS + min(k, SHADOW_SPOTS - 1), shadowAt);
#endif
        lit += lamp(i, L, d2, reach);
    }
#endif

    // The baked ambient term, sampled just off the surface.
    vec4 baked = texture(uVolume, vVolume + N * vVolumeStep.xyz);
    float openness = clamp(baked.a * 1.25, 0.0, 1.0);
    float ao = mix(1.0, openness * openness, vTone.x);
    vec3 ambient = albedo * (vAmbient.rgb * ao + baked.rgb * vAmbient.a * mix(1.0, ao, 0.5));

    // Everything came times the exposure.
    vec3 color = lit + ambient + vEmission.rgb;
    color = vec3(1.0) - expNeg(color);
    color = sqrt(color);  // close to gamma 2.2 in the dark range that matters here
    // The player's brightness lifts the shadows and mid-tones and leaves black and white where
    // they are; (0, 0) changes nothing, and the build for the tuned brightness leaves it out.
    // The fog over it keeps its own colour.
#ifdef BRIGHTNESS
    color += (sqrt(color) - color) * vTone.y - (color - color * color) * vTone.z;
#endif

    float fogDepth = vFog.a * eyeDistance;
    float fog = 1.0 - expNeg(vec3(fogDepth * fogDepth)).x;
    color = mix(color, vFog.rgb, fog);
    // A little noise keeps the dark gradients from banding.
    float n = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    color += (n - 0.5) / 255.0;
    fragColor = vec4(color * vTone.w, vColor.a * tex.a);
}
)";

std::string LitFragment(const std::string& defines) {
    return Completed(kWorldFragment, defines);
}

// The outline shell: the mesh grown by a few pixels on screen along its smooth normals.
const char* const kOutlineVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec3 aOutlineDir;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iColor;
layout(location = 9) in vec4 iExtra;
uniform mat4 uViewProj;
uniform vec2 uViewport;
uniform float uWidthScale;  // pixels per width unit: screen height / 720 times the shell's share
out vec4 vColor;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec4 world = model * vec4(aPos, 1.0);
    vec4 clip = uViewProj * world;
    vec3 dir = normalize(mat3(model) * aOutlineDir);
    vec4 ahead = uViewProj * vec4(world.xyz + dir * 0.01, 1.0);
    if (clip.w > 0.0 && ahead.w > 0.0) {
        vec2 screen = (ahead.xy / ahead.w - clip.xy / clip.w) * uViewport;
        if (dot(screen, screen) > 1e-10)
            clip.xy += normalize(screen) * (iExtra.x * uWidthScale * 2.0) / uViewport * clip.w;
    }
    clip.z -= 0.002 * clip.w;  // stays in front of the surface the item rests on
    vColor = iColor;
    gl_Position = clip;
}
)";

const char* const kOutlineFragment = R"(#version 300 es
precision mediump float;
uniform float uAlpha;
uniform float uKeep;  // 1 minus the cutscene fade
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb * uKeep, vColor.a * uAlpha); }
)";

// The final composite: the 3D view up to the window's size in one triangle over the screen,
// sampled smoothly at its only level (an explicit level spares software GL the derivatives),
// with the screen effects the quality level asks for folded in (BLOOM, VIGNETTE, GRAIN, STING),
// so none of them costs a full-screen pass of its own.
const char* const kUpscaleVertex = R"(#version 300 es
out vec2 vUv;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* const kQuadVertex = R"(#version 300 es
out highp vec2 vUv;
void main() {
    // (0, 0) (1, 0) (1, 1), then (0, 0) (1, 1) (0, 1): both triangles turn the same way.
    int i = gl_VertexID;
    vec2 p = vec2(i == 1 || i == 2 || i == 4 ? 1.0 : 0.0, i == 2 || i == 4 || i == 5 ? 1.0 : 0.0);
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Nothing but the fetch: any arithmetic, a constant outside 0..1 or a medium-precision value
// and llvmpipe runs its general shader instead. OPAQUE writes an alpha of 1 (glass and text
// leave less in the view); llvmpipe's fast path takes the texel only as it is: built into a
// vec4 with an alpha of its own, it comes out with red and blue swapped.
const char* const kCopyFragment = R"(#version 300 es
precision highp float;
uniform highp sampler2D uScene;
in highp vec2 vUv;
out vec4 fragColor;
void main() {
#ifdef OPAQUE
    fragColor = vec4(texture(uScene, vUv).rgb, 1.0);
#else
    fragColor = texture(uScene, vUv);
#endif
}
)";

const char* const kCompositeFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uScene;
uniform sampler2D uBloom;
uniform float uBloomStrength;
uniform vec2 uAspect;      // the screen's width over its height, 1
uniform float uVignette;   // how dark the corners go
uniform highp uvec2 uGrainSeed;  // moves the grain each frame
uniform float uGrain;      // its strength in display values
uniform float uSting;      // 0..1
uniform vec2 uJolt;        // the sting's shake, in uv
in vec2 vUv;
out vec4 fragColor;
void main() {
#ifdef STING
    vec2 uv = vUv + uJolt;
#else
    vec2 uv = vUv;
#endif
    vec3 c = textureLod(uScene, uv, 0.0).rgb;
#ifdef BLOOM
    c += textureLod(uBloom, uv, 0.0).rgb * uBloomStrength;
#endif
#ifdef STING
    // The picture blanches towards a bloodless red and its edges close in.
    float y = dot(c, vec3(0.3, 0.55, 0.15));
    c = mix(c, vec3(y * 1.5 + 0.06, y * 0.5, y * 0.45), uSting * 0.75);
#endif
#ifdef VIGNETTE
    vec2 d = (vUv - 0.5) * uAspect;
#ifdef STING
    float edge = uVignette + uSting * 1.2;
#else
    float edge = uVignette;
#endif
    c *= clamp(1.0 - dot(d, d) * edge, 0.0, 1.0);
#endif
#ifdef GRAIN
    // An integer hash of the pixel and the frame: no pattern for the eye to find, unlike the
    // gradient noise that keeps the lit pass from banding.
    highp uvec2 q = uvec2(gl_FragCoord.xy) + uGrainSeed;
    highp uint h = q.x * 1973u + q.y * 9277u;
    h = (h << 13u) ^ h;
    h = h * (h * h * 15731u + 789221u) + 1376312589u;
    float n = float(h >> 16u) * (1.0 / 65535.0);
    c += (n - 0.5) * uGrain;
#endif
    fragColor = vec4(c, 1.0);
}
)";

// Bloom's bright part at a quarter of the view's size: four smooth taps cover a 4 x 4 block, and
// only what passes the threshold (lamps, a lit window) is kept.
const char* const kBloomBrightFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uScene;
uniform vec2 uTexel;  // one texel of the view
uniform float uThreshold;
in vec2 vUv;
out vec4 fragColor;
void main() {
    vec3 c = textureLod(uScene, vUv + uTexel * vec2(-1.0, -1.0), 0.0).rgb +
             textureLod(uScene, vUv + uTexel * vec2(1.0, -1.0), 0.0).rgb +
             textureLod(uScene, vUv + uTexel * vec2(-1.0, 1.0), 0.0).rgb +
             textureLod(uScene, vUv + uTexel * vec2(1.0, 1.0), 0.0).rgb;
    c *= 0.25;
    float peak = max(c.r, max(c.g, c.b));
    fragColor = vec4(c * (max(peak - uThreshold, 0.0) / max(peak, 1e-3)), 1.0);
}
)";

// A nine-texel Gaussian along one axis in five smooth taps.
const char* const kBloomBlurFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uSource;
uniform vec2 uStep;  // one texel along the blur's axis
in vec2 vUv;
out vec4 fragColor;
void main() {
    vec3 c = textureLod(uSource, vUv, 0.0).rgb * 0.227027;
    c += (textureLod(uSource, vUv + uStep * 1.384615, 0.0).rgb +
          textureLod(uSource, vUv - uStep * 1.384615, 0.0).rgb) * 0.316216;
    c += (textureLod(uSource, vUv + uStep * 3.230769, 0.0).rgb +
          textureLod(uSource, vUv - uStep * 3.230769, 0.0).rgb) * 0.070270;
    fragColor = vec4(c, 1.0);
}
)";

// World text: the glyphs of every text in the pass in one buffer and one draw, each text's colour
// shaded on the CPU at its place (a text is a few centimetres across: its lamps, ambient and fog
// hardly change over it), so a pixel costs one fetch and nothing else.
const char* const kTextVertex = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUv;
flat out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* const kTextFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uAtlas;
in vec2 vUv;
flat in vec4 vColor;
out vec4 fragColor;
void main() {
    // A little sharper than the mip level the distance asks for, and the coverage steepened:
    // thin strokes far away (or in a software renderer's small view) stay solid, not grey.
    float coverage = texture(uAtlas, vUv, -0.5).r;
    fragColor = vec4(vColor.rgb, vColor.a * min(coverage * 1.6, 1.0));
}
)";

}  // namespace engine::gl
