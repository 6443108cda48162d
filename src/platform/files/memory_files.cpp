/*
 * Serves files from a sorted map keyed by the exact path string: Read and Exists look a key up,
 * IsFolder searches by prefix.
 */
#include "platform/files/memory_files.h"

namespace engine {

void MemoryFiles::Add(const std::string& path, std::string contents) {
    files_[path] = std::move(contents);
}

void MemoryFiles::Remove(const std::string& path) {
    files_.erase(path);
}

bool MemoryFiles::Read(const std::string& path, std::vector<uint8_t>& bytes,
                       std::string& error) const {
    auto it = files_.find(path);
    if (it == files_.end()) {
        bytes.clear();
        error = "cannot open " + path;
        return false;
    }
    bytes.assign(it->second.begin(), it->second.end());
    return true;
}

bool MemoryFiles::Exists(const std::string& path) const {
    return files_.count(path) != 0;
}

bool MemoryFiles::IsFolder(const std::string& path) const {
    std::string prefix = path;
    while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
    prefix += '/';
    // Keys with a common prefix sort together, so the first key not below "sounds/" tells whether
    // the folder has a file. The added slash keeps "sounds2/x.ogg" from counting for "sounds".
    auto it = files_.lower_bound(prefix);
    return it != files_.end() && it->first.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace engine
