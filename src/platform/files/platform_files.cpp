#include "platform/files/platform_files.h"

#include <SDL2/SDL_rwops.h>

#include <filesystem>

namespace engine {

bool PlatformFiles::Read(const std::string& path, std::vector<uint8_t>& bytes,
                         std::string& error) const {
    bytes.clear();
    // A folder opens as a file on some systems, with a size that is no size at all.
    if (IsFolder(path)) {
        error = "cannot read " + path + ": a folder";
        return false;
    }
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) {
        error = "cannot open " + path;
        return false;
    }
    // The size where the stream knows it, so the bytes come in one read; chunks otherwise.
    const Sint64 size = SDL_RWsize(file);
    bool ok = true;
    if (size >= 0) {
        bytes.resize(static_cast<size_t>(size));
        size_t got = 0;
        while (got < bytes.size()) {
            const size_t n = SDL_RWread(file, bytes.data() + got, 1, bytes.size() - got);
            if (n == 0) break;
            got += n;
        }
        ok = got == bytes.size();
    } else {
        uint8_t chunk[16384];
        for (size_t n; (n = SDL_RWread(file, chunk, 1, sizeof chunk)) > 0;)
            bytes.insert(bytes.end(), chunk, chunk + n);
    }
    SDL_RWclose(file);
    if (!ok) {
        bytes.clear();
        error = "cannot read " + path;
        return false;
    }
    return true;
}

bool PlatformFiles::Exists(const std::string& path) const {
    if (IsFolder(path)) return false;
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) return false;
    SDL_RWclose(file);
    return true;
}

bool PlatformFiles::IsFolder(const std::string& path) const {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

}  // namespace engine
