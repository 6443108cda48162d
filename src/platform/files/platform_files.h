// platform_files.h — the platform's own files, read through SDL's RWops: plain files on a
// desktop, the packaged assets of a phone app and the preloaded data of a web build alike. SDL
// needs no initialisation for it.
#pragma once

#include "platform/files/file_source.h"

namespace engine {

class PlatformFiles final : public FileSource {
public:
    bool Read(const std::string& path, std::vector<uint8_t>& bytes,
              std::string& error) const override;
    bool Exists(const std::string& path) const override;
    // A folder of the file system; RWops have no folders, so this is the one question asked of
    // the file system itself (a phone's packaged assets would answer through their build list).
    bool IsFolder(const std::string& path) const override;
};

}  // namespace engine
