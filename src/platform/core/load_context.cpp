/*
 * Builds the location text of a load error from the file name and whichever of object path,
 * component and field are set, and throws it.
 */
#include "platform/core/load_context.h"

namespace engine {

std::string LoadContext::Where() const {
    std::string w = file;
    if (!objectPath.empty()) w += ": object '" + objectPath + "'";
    if (!component.empty()) w += ", component '" + component + "'";
    if (!field.empty()) w += ", field '" + field + "'";
    return w;
}

void LoadContext::Fail(const std::string& problem) const {
    throw SceneError{Where() + ": " + problem};
}

}  // namespace engine
