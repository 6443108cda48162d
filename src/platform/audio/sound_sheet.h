// sound_sheet.h — what a sound folder says about its files: a `sounds.json` beside them gives
// each file its caption (the words for a player who cannot hear it) and the channel it mixes on
// (the player's effects, music and voice volumes),
//   { "sounds": { "door_open.ogg": { "caption": "[a door creaks open]" },
//                 "music_ambient.ogg": { "caption": "[uneasy music]", "channel": "music" } } }
// read once per folder. A clip takes its entry when it loads.
#pragma once

#include <map>
#include <string>

namespace engine {

enum class AudioChannel { Effects = 0, Music = 1, Voice = 2 };
const char* AudioChannelName(AudioChannel channel);

class SoundSheet {
public:
    struct Entry {
        std::string caption;
        AudioChannel channel = AudioChannel::Effects;
    };
    // The entry of the sound file at `path` (a path as the asset loader gives it); null when its
    // folder has no sheet or the sheet no entry. A broken sheet is reported once, naming the file
    // and the entry; its good entries still count.
    static const Entry* For(const std::string& path);
    // The sheet of the folder `dir`, for the content checks; empty when it has none.
    static const std::map<std::string, Entry>& OfFolder(const std::string& dir);
    static void ClearCache();
};

}  // namespace engine
