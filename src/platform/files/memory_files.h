// memory_files.h — files held in memory, by path: the file layer's headless backend, for tests
// that give a loader exactly the bytes they mean (or none) without touching the disk. A folder
// is any path some file lies under.
#pragma once

#include <map>

#include "platform/files/file_source.h"

namespace engine {

class MemoryFiles final : public FileSource {
public:
    void Add(const std::string& path, std::string contents);
    void Remove(const std::string& path);

    bool Read(const std::string& path, std::vector<uint8_t>& bytes,
              std::string& error) const override;
    bool Exists(const std::string& path) const override;
    bool IsFolder(const std::string& path) const override;

private:
    std::map<std::string, std::string> files_;
};

}  // namespace engine
