#include "platform/render/gl_shader_sources.h"

#include "platform/animation/skeleton.h"

namespace engine::gl {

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
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
flat out vec4 vColor;
flat out vec4 vEmission;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vec3 s = vec3(length(iModel0.xyz), length(iModel1.xyz), length(iModel2.xyz));
    vec4 world = model * vec4(aPos, 1.0);
    vWorldPos = world.xyz;
    // Rotation times scale: the inverse transpose is the rotation times 1/scale.
    vNormal = mat3(model) * (aNormal / max(s * s, vec3(1e-8)));
    // Box-projected texture coordinates in metres, so textures tile at a fixed size.
    vec3 p = aPos * s;
    vec3 n = abs(aNormal);
    vec2 uv = (n.x >= n.y && n.x >= n.z) ? p.zy : (n.y >= n.z ? p.xz : p.xy);
    vUv = uv * iExtra.xy;
    vColor = iColor;
    vEmission = iEmission;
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
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vTangent;
flat out vec4 vColor;
flat out vec4 vEmission;
flat out float vMetallic;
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

std::string SkinnedModelVertex() {
    std::string source = kModelVertex;
    source.insert(source.find('\n') + 1, "#define SKINNED\n#define MAX_JOINTS " +
                                             std::to_string(Skeleton::kMaxJoints) + "\n");
    return source;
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

// Built per number of point and spot lights (POINTS, SPOTS; 8 at most together) and with or
// without a texture (TEXTURED): a draw is shaded with exactly the lights its batch lists, in
// loops of fixed length that index plain uniforms, and only spots pay for a cone. A software
// rasterizer pays dearly for a loop whose length or whose light indices vary from pixel to
// pixel, and runs every branch for every pixel.
const char* const kWorldFragment = R"(#version 300 es
precision highp float;
precision highp sampler3D;
uniform vec3 uCameraPos;
#define LIGHTS (POINTS + SPOTS)
#if LIGHTS > 0
// The points first, then the spots.
uniform vec4 uLightPosRange[LIGHTS];  // xyz position, w 1 / range^2
uniform vec3 uLightColor[LIGHTS];     // linear colour times intensity
#endif
#if SPOTS > 0
// The cone as a line in the cosine: clamp(dot(L, xyz) * w + bias), xyz the spot's reversed
// direction.
uniform vec4 uSpotCone[SPOTS];
uniform float uSpotBias[SPOTS];
#endif
#define SHADOWS (SHADOW_POINTS + SHADOW_SPOTS)
#if SHADOWS > 0
// The shadowed lamps come first among the points and among the spots: their maps' views
// (to the light's clip space) and tiles (uv = ndc.xy * xy + zw) in that order.
uniform highp sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix[SHADOWS];
uniform vec4 uShadowTile[SHADOWS];
#endif
uniform vec3 uAmbient;
uniform float uBounce;
uniform float uOcclusion;
uniform sampler3D uVolume;
uniform vec3 uVolumeOrigin;
uniform vec3 uVolumeInvExtent;
uniform float uVolumeCell;
uniform sampler2D uAlbedo;
#ifdef MODEL
uniform sampler2D uNormalMap;   // tangent space
uniform sampler2D uMetalRough;  // g roughness, b metalness
in vec4 vTangent;
flat in float vMetallic;
#endif
uniform vec3 uFogColor;   // display space: the camera's background
uniform float uFogDensity;
uniform float uExposure;
uniform vec2 uLift;       // the player's brightness: towards sqrt(c), towards c * c
uniform float uKeep;      // 1 minus the cutscene fade
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
flat in vec4 vColor;
flat in vec4 vEmission;
out vec4 fragColor;

vec3 toLinear(vec3 c) { return c * c * (c * 0.3 + 0.7) ; }

// exp(-y) for y >= 0 as (1 + y / 8)^-8: three squarings and a division instead of software
// GL's long exp. Exact to 0.001 up to y = 0.1, where the picture is dark, and within 0.035
// everywhere.
vec3 expNeg(vec3 y) {
    vec3 a = 1.0 + y * 0.125;
    a *= a;
    a *= a;
    return 1.0 / (a * a);
}

// Shading terms shared by every lamp of the pixel. The highlight is the squared falloff
// max(1 - k (1 - R.L), 0)^2 times the specular strength s, folded into one multiply-add:
// (gLobeBias + gLobeScale R.L)^2 with both scaled by sqrt(s).
vec3 gN, gR, gAlbedo;
float gLobeBias, gLobeScale;

#if LIGHTS > 0
// Lamp i's light on this pixel, `L` towards it and `d2` its squared distance, times `cone`.
// No branches: past its range a lamp's window is 0, so one listed for a mesh it misses adds
// nothing. The falloff is window(d / range)^2 / (1 + d^2): inverse square, softened near
// the lamp.
vec3 lamp(int i, vec3 L, float d2, float cone) {
    float ndl = max(dot(gN, L), 0.0);
    float x2 = d2 * uLightPosRange[i].w;  // (d / range)^2
    float w = max(1.0 - x2 * x2, 0.0);
    float f = w * w / (1.0 + d2) * cone * ndl;
    // No exp or pow for the highlight: software GL pays dearly for them per light and pixel.
    float lobe = max(gLobeBias + gLobeScale * dot(gR, L), 0.0);
    return uLightColor[i] * f * (gAlbedo + vec3(lobe * lobe));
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
    vec3 N = normalize(vNormal);
    if (!gl_FrontFacing) N = -N;
    vec3 toEye = uCameraPos - vWorldPos;
    float eyeDistance = length(toEye);
    vec3 V = toEye / max(eyeDistance, 1e-4);
#if defined(TEXTURED) || defined(MODEL)
    vec4 tex = texture(uAlbedo, vUv);
#else
    const vec4 tex = vec4(1.0);  // most of the building is plain paint: no fetch to pay for
#endif
#ifdef MODEL
    // The colour texture is sRGB, so it samples linear; the normal map bends N along the
    // surface's tangent frame.
    vec3 albedo = toLinear(vColor.rgb) * tex.rgb;
    vec3 T = vTangent.xyz - N * dot(N, vTangent.xyz);
    T *= inversesqrt(max(dot(T, T), 1e-12));
    vec3 B = cross(N, T) * (vTangent.w < 0.0 ? -1.0 : 1.0);
    vec3 bump = texture(uNormalMap, vUv).xyz * 2.0 - 1.0;
    N = normalize(T * bump.x + B * bump.y + N * bump.z);
    vec2 metalRough = texture(uMetalRough, vUv).gb;
    float roughness = clamp(vEmission.a * metalRough.x, 0.04, 1.0);
    float metal = vMetallic * metalRough.y;
    // No image-based reflections to show a metal's colour: it keeps some diffuse and a
    // stronger highlight.
    albedo *= 1.0 - 0.6 * metal;
    float shininess = mix(96.0, 6.0, roughness);
    float specular = (1.0 - roughness) * mix(0.6, 1.2, metal);
#else
    // A texture is sRGB colour, so it samples linear already.
    vec3 albedo = toLinear(vColor.rgb) * tex.rgb;
    float roughness = vEmission.a;
    float shininess = mix(96.0, 6.0, roughness);
    float specular = (1.0 - roughness) * 0.6;
#endif

    vec3 lit = vec3(0.0);
    gN = N;
    gR = reflect(-V, N);  // the mirror direction of the view, for the highlight
    gAlbedo = albedo;
    float k = shininess * 0.0625, root = sqrt(specular);
    gLobeBias = (1.0 - k) * root;
    gLobeScale = k * root;
#if SHADOWS > 0
    // Looked up a little off the surface (more the farther from the eye), so that it does not
    // shadow itself.
    vec3 shadowAt = vWorldPos + normalize(vNormal) * (gl_FrontFacing ? 1.0 : -1.0) *
                    (0.02 + 0.004 * eyeDistance);
#endif
#if SHADOW_POINTS > 0
    for (int i = 0; i < SHADOW_POINTS; ++i) {
        vec3 L = uLightPosRange[i].xyz - vWorldPos;
        float d2 = dot(L, L);
        lit += lamp(i, L * inversesqrt(max(d2, 1e-8)), d2, shadowOf(i, shadowAt));
    }
#endif
#if POINTS > SHADOW_POINTS
    for (int i = SHADOW_POINTS; i < POINTS; ++i) {
        vec3 L = uLightPosRange[i].xyz - vWorldPos;
        float d2 = dot(L, L);
        lit += lamp(i, L * inversesqrt(max(d2, 1e-8)), d2, 1.0);
    }
#endif
#if SPOTS > 0
    for (int k = 0; k < SPOTS; ++k) {
        int i = POINTS + k;
        vec3 L = uLightPosRange[i].xyz - vWorldPos;
        float d2 = dot(L, L);
        L *= inversesqrt(max(d2, 1e-8));
        float cone = clamp(dot(L, uSpotCone[k].xyz) * uSpotCone[k].w + uSpotBias[k], 0.0, 1.0);
        float reach = cone * cone;
#if SHADOW_SPOTS > 0
        // Spots' maps follow the points' (k < SHADOW_SPOTS are shadowed).
        if (k < SHADOW_SPOTS) reach *= shadowOf(SHADOW_POINTS + min(k, SHADOW_SPOTS - 1), shadowAt);
#endif
        lit += lamp(i, L, d2, reach);
    }
#endif

    // The baked ambient term, sampled just off the surface.
    vec3 q = (vWorldPos + N * uVolumeCell * 0.6 - uVolumeOrigin) * uVolumeInvExtent;
    vec4 baked = texture(uVolume, q);
    float openness = clamp(baked.a * 1.25, 0.0, 1.0);
    float ao = mix(1.0, openness * openness, uOcclusion);
    vec3 ambient = albedo * (uAmbient * ao + baked.rgb * uBounce * mix(1.0, ao, 0.5));

    vec3 color = lit + ambient + vEmission.rgb;
    color = vec3(1.0) - expNeg(color * uExposure);
    color = sqrt(color);  // close to gamma 2.2 in the dark range that matters here
    // The player's brightness lifts the shadows and mid-tones and leaves black and white where
    // they are; (0, 0) changes nothing. The fog over it keeps its own colour.
    color += (sqrt(color) - color) * uLift.x - (color - color * color) * uLift.y;

    float fogDepth = uFogDensity * eyeDistance;
    float fog = 1.0 - expNeg(vec3(fogDepth * fogDepth)).x;
    color = mix(color, uFogColor, fog);
    // A little noise keeps the dark gradients from banding.
    float n = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
    color += (n - 0.5) / 255.0;
    fragColor = vec4(color * uKeep, vColor.a * tex.a);
}
)";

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
