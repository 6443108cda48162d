/*
 * Answers caption lookups from a map of folders to tables that lasts as long as the program. For
 * splits a path into folder and file name; OfFolder reads that folder's captions.json on the first
 * request and serves the stored table afterwards. ClearCache empties the shared map. Nothing locks
 * it, so calls must not overlap between threads.
 */
#include "platform/audio/caption_table.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unordered_map>

#include "platform/core/log.h"

namespace engine {

namespace {

std::unordered_map<std::string, std::map<std::string, std::string>>& Tables() {
    static std::unordered_map<std::string, std::map<std::string, std::string>> tables;
    return tables;
}

std::map<std::string, std::string> ReadTable(const std::string& dir) {
    std::map<std::string, std::string> table;
    const std::string file = (dir.empty() ? std::string() : dir + "/") + "captions.json";
    std::ifstream in(file, std::ios::binary);
    if (!in) return table;
    std::ostringstream text;
    text << in.rdbuf();
    // The false argument turns parse exceptions off: malformed text gives a discarded value,
    // tested first below.
    nlohmann::json root = nlohmann::json::parse(text.str(), nullptr, false);
    if (root.is_discarded() || !root.is_object() || !root.contains("captions") ||
        !root["captions"].is_object()) {
        Log::Error(file + ": expected an object with a \"captions\" object; no captions read");
        return table;
    }
    for (auto& [name, caption] : root["captions"].items()) {
        // A bad entry costs only itself; the rest of the table is still read.
        if (!caption.is_string() || caption.get_ref<const std::string&>().empty()) {
            Log::Error(file + ": field 'captions." + name + "': expected the caption text");
            continue;
        }
        table.emplace(name, caption.get<std::string>());
    }
    return table;
}

}  // namespace

const std::map<std::string, std::string>& CaptionTable::OfFolder(const std::string& dir) {
    auto& tables = Tables();
    auto it = tables.find(dir);
    // An empty result is stored too, so a folder without captions is not opened again and a broken
    // table is not logged on every lookup. References to map elements survive rehashing, so the
    // one returned holds until ClearCache.
    if (it == tables.end()) it = tables.emplace(dir, ReadTable(dir)).first;
    return it->second;
}

std::string CaptionTable::For(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // "sfx/door.ogg" gives folder "sfx" and name "door.ogg"; without a slash the folder is empty
    // and the whole path is the name.
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto& table = OfFolder(dir);
    auto it = table.find(name);
    return it == table.end() ? std::string() : it->second;
}

void CaptionTable::ClearCache() { Tables().clear(); }

}  // namespace engine
