/*
 * Asks FontFace::TextProblem about a text and logs what it finds once for each kind and name;
 * later texts of that owner still return true, unlogged.
 */
#include "platform/render/text_warnings.h"

#include "platform/core/log.h"
#include "platform/render/font_face.h"

namespace engine {

bool TextWarnings::Check(const char* kind, const std::string& name, const std::string& utf8) {
    const std::string problem = FontFace::TextProblem(utf8);
    if (problem.empty()) return false;
    const std::string owner = std::string(kind) + " '" + name + "'";
    if (warned_.insert(owner).second) Log::Warning(owner + ": " + problem + "; drawn as U+FFFD");
    return true;
}

}  // namespace engine
