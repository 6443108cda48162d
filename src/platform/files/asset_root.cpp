/*
 * Picks the assets folder at run time. Find returns a given folder unchecked; otherwise it builds
 * two candidates from the executable's folder and asks the current FileSource which one holds the
 * build list.
 */
#include "platform/files/asset_root.h"

#include <SDL2/SDL_filesystem.h>
#include <SDL2/SDL_stdinc.h>

#include <filesystem>

#include "platform/files/file_source.h"

#ifndef ABISMO_ASSETS_FROM_BINDIR
#define ABISMO_ASSETS_FROM_BINDIR "../share/abismo/assets"  // the install layout's own
#endif

namespace engine {

std::string AssetRoot::Find(const std::string& given) {
    if (!given.empty()) return given;
    const std::vector<std::string> candidates = Candidates(ExecutableFolder());
    const FileSource& files = FileSource::Current();
    for (const std::string& root : candidates)
        if (files.Exists(root + "/scenes/build.json")) return root;
    return candidates.front();
}

std::vector<std::string> AssetRoot::Candidates(const std::string& executableFolder) {
    const std::string base = executableFolder.empty() ? "." : executableFolder;
    auto normal = [](const std::string& p) {
        return std::filesystem::path(p).lexically_normal().string();
    };
    // The macro must be a string literal, as it is joined to "/" by the preprocessor's rules.
    // Normalising folds the "..": "/opt/game/bin" gives "/opt/game/share/abismo/assets".
    return {normal(base + "/assets"), normal(base + "/" ABISMO_ASSETS_FROM_BINDIR)};
}

std::string AssetRoot::ExecutableFolder() {
    char* path = SDL_GetBasePath();
    if (!path) return {};
    std::string folder = path;
    // SDL hands over the string, so it is freed here, after the copy.
    SDL_free(path);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

}  // namespace engine
