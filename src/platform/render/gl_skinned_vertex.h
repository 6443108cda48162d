// gl_skinned_vertex.h — the lit pass's vertex stage for a skinned figure: a model's vertex
// (kModelVertex) bent by up to four joints, whose weights add up to 1. Completed with
// "#define MAX_JOINTS n" after its first line (see LitPrograms); pairs with kWorldFragment's MODEL.
#pragma once

namespace engine::gl {

extern const char* const kSkinnedVertex;

}  // namespace engine::gl
