// gl_shader_sources.h — the GLSL ES 3.00 sources of the 3D view's programs: the lit pass and
// its depth pre-pass, the outline shells, the world text and the upscale to the window.
#pragma once

namespace engine::gl {

// The lit pass. The fragment source is completed with "#define POINTS n", "#define SPOTS n" and
// optionally "#define TEXTURED" (box-projected colour texture) or "#define MODEL" (a model's
// colour, normal and metal-rough textures, with kModelVertex) after its first line (see
// LitPrograms).
extern const char* const kWorldVertex;
extern const char* const kModelVertex;
extern const char* const kWorldFragment;
// Depth only: fills the depth buffer first, so the lit pass shades each pixel once.
extern const char* const kDepthVertex;
extern const char* const kDepthFragment;
// The outline shell: the mesh grown by a few pixels on screen along its smooth normals.
extern const char* const kOutlineVertex;
extern const char* const kOutlineFragment;
// The 3D view up to the window's size: one triangle over the screen.
extern const char* const kUpscaleVertex;
extern const char* const kUpscaleFragment;
// World text: every text of a pass in one buffer and one draw.
extern const char* const kTextVertex;
extern const char* const kTextFragment;

}  // namespace engine::gl
