/*
 * Reads a folder's sounds.json into a map from file name to caption and channel, and keeps the
 * maps in one cache shared by the whole process. For splits a path at its last slash and looks the
 * name up through OfFolder, which calls ReadSheet the first time a folder is asked for. A missing
 * or unusable sheet is cached as an empty map, so it is not read or reported again until
 * ClearCache. Results point into the cache, so ClearCache leaves earlier ones dangling.
 */
#include "platform/audio/sound_sheet.h"

#include <nlohmann/json.hpp>
#include <unordered_map>

#include "platform/core/log.h"
#include "platform/files/file_source.h"

namespace engine {

namespace {

// Indexed by the value of AudioChannel, so the order must match the enum; ReadSheet's loop also
// counts on three names.
const char* const kChannelNames[] = {"effects", "music", "voice"};

std::unordered_map<std::string, std::map<std::string, SoundSheet::Entry>>& Sheets() {
    static std::unordered_map<std::string, std::map<std::string, SoundSheet::Entry>> sheets;
    return sheets;
}

std::map<std::string, SoundSheet::Entry> ReadSheet(const std::string& dir) {
    std::map<std::string, SoundSheet::Entry> sheet;
    const std::string file = (dir.empty() ? std::string() : dir + "/") + "sounds.json";
    std::string text, error;
    // Having no sheet is normal for a folder, so a failed read is not logged.
    if (!FileSource::Current().ReadText(file, text, error)) return sheet;
    // The false turns exceptions off: a syntax error comes back as a discarded value, tested next.
    nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object() || !root.contains("sounds") ||
        !root["sounds"].is_object()) {
        Log::Error(file + ": expected an object with a \"sounds\" object; no captions read");
        return sheet;
    }
    for (auto& [name, value] : root["sounds"].items()) {
        // The quote opened here is closed by the messages below, giving for example
        // 'sounds.door_open.ogg.caption'.
        const std::string field = "field 'sounds." + name;
        if (!value.is_object() || !value.contains("caption") || !value["caption"].is_string() ||
            value["caption"].get_ref<const std::string&>().empty()) {
            Log::Error(file + ": " + field + ".caption': expected the caption text");
            continue;
        }
        SoundSheet::Entry entry;
        entry.caption = value["caption"].get<std::string>();
        if (auto channel = value.find("channel"); channel != value.end()) {
            bool known = false;
            for (int i = 0; i < 3; ++i)
                if (channel->is_string() &&
                    channel->get_ref<const std::string&>() == kChannelNames[i]) {
                    entry.channel = static_cast<AudioChannel>(i);
                    known = true;
                }
            // An unknown channel costs only the channel: the entry keeps its caption and stays on
            // Effects.
            if (!known)
                Log::Error(file + ": " + field +
                           ".channel': expected \"effects\", \"music\" or \"voice\"");
        }
        sheet.emplace(name, std::move(entry));
    }
    return sheet;
}

}  // namespace

const char* AudioChannelName(AudioChannel channel) {
    return kChannelNames[static_cast<int>(channel)];
}

const std::map<std::string, SoundSheet::Entry>& SoundSheet::OfFolder(const std::string& dir) {
    auto& sheets = Sheets();
    auto it = sheets.find(dir);
    // Adding folders later does not move this map, since unordered_map keeps references to its
    // elements valid when it grows.
    if (it == sheets.end()) it = sheets.emplace(dir, ReadSheet(dir)).first;
    return it->second;
}

const SoundSheet::Entry* SoundSheet::For(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto& sheet = OfFolder(dir);
    auto it = sheet.find(name);
    return it == sheet.end() ? nullptr : &it->second;
}

void SoundSheet::ClearCache() {
    Sheets().clear();
}

}  // namespace engine
