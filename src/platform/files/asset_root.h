// asset_root.h — where the game's assets are, found at run time so the executable can be moved
// and installed: the folder given (--assets) when there is one, else the first of
//   <the executable's folder>/assets                 a build tree, an unpacked archive
//   <the executable's folder>/../share/abismo/assets  an installed game (cmake --install; the
//                                                    relative path is the install layout's)
// that holds a build list (scenes/build.json). No source path is compiled in: the build puts an
// `assets` link beside each executable it runs in place.
#pragma once

#include <string>
#include <vector>

namespace engine {

class AssetRoot {
public:
    // The root to use; with none found, the first candidate, for the error that names it.
    static std::string Find(const std::string& given = {});
    // The folders tried, in order, for an executable in `executableFolder` ("" for the current
    // folder).
    static std::vector<std::string> Candidates(const std::string& executableFolder);
    // The folder holding the running executable, with no trailing slash; "" when the platform
    // cannot tell.
    static std::string ExecutableFolder();
};

}  // namespace engine
