// gl_shader_sources.h — the GLSL ES 3.00 sources of the 3D view's programs: the lit pass and
// its depth pre-pass (also the shadow maps'), the outline shells, the world text, bloom and the
// final composite to the window.
#pragma once

#include <string>

namespace engine::gl {

// The lit pass. Its fragment stage (LitFragment) is completed with "#define POINTS n", "#define
// SPOTS n",
// "#define SHADOW_POINTS n", "#define SHADOW_SPOTS n" (how many of each come first shadowed),
// "#define FLAT_LIGHTS n" (how many of the first lamps the vertex stage hands on flat) and
// optionally "#define TEXTURED" (box-projected colour texture) or "#define MODEL" (a model's
// colour, normal and metal-rough textures, with kModelVertex) after its first line (see
// LitPrograms). The vertex stages take the same defines through LitVertex.
extern const char* const kWorldVertex;
extern const char* const kModelVertex;
// A lit vertex stage (kWorldVertex or kModelVertex) completed with `defines` and the frame's
// values it hands on to the fragment stage.
std::string LitVertex(const char* body, const std::string& defines);
// kModelVertex for a skinned figure (SKINNED, MAX_JOINTS, then `defines`): the lit pass's and
// the shadow maps'.
std::string SkinnedModelVertex(const std::string& defines = "");
// The lit fragment stage completed with `defines`.
std::string LitFragment(const std::string& defines);
// Depth only: fills the depth buffer first, so the lit pass shades each pixel once.
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
// The outline shell: the mesh grown by a few pixels on screen along its smooth normals.
extern const char* const kOutlineVertex;
extern const char* const kOutlineFragment;
// One triangle over the screen, for the full-screen passes.
extern const char* const kUpscaleVertex;
// Two triangles over the screen, and the plain copy of a texture through them: the view's
// upscale when it has no effects to take. Software GL (llvmpipe) copies that through a fast path
// of its own, which takes only a quad, a full-precision `texture` of a varying and a target
// without depth or stencil.
extern const char* const kQuadVertex;
extern const char* const kCopyFragment;
// The 3D view up to the window's size with the screen effects; completed with "#define BLOOM",
// "VIGNETTE", "GRAIN", "STING" as wanted (see PostPass).
extern const char* const kCompositeFragment;
// Bloom: the bright part at a quarter size, then a blur along one axis.
extern const char* const kBloomBrightFragment;
extern const char* const kBloomBlurFragment;
// World text: every text of a pass in one buffer and one draw.
extern const char* const kTextVertex;
extern const char* const kTextFragment;

}  // namespace engine::gl
