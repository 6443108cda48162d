// caption_table.h — what each sound says, for players who cannot hear it: a `captions.json` in a
// sound folder maps its files' names to their captions,
//   { "captions": { "door_open.ogg": "[a door creaks open]", ... } }
// read once per folder. A clip takes its caption when it loads; the Captions facility shows it
// while the clip plays.
#pragma once

#include <map>
#include <string>

namespace engine {

class CaptionTable {
public:
    // The caption of the sound file at `path` (a path as the asset loader gives it); empty when
    // its folder has no table or the table no entry. A broken table is reported once, naming the
    // file and the entry.
    static std::string For(const std::string& path);
    // The table of the folder `dir`, for the content checks; empty when it has none.
    static const std::map<std::string, std::string>& OfFolder(const std::string& dir);
    static void ClearCache();
};

}  // namespace engine
