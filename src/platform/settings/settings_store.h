// settings_store.h — where the player's settings live between runs: a file on the desktop
// (FileSettingsStore), the browser's storage on the web, memory in tests and headless runs
// (MemorySettingsStore). Load never fails: a missing store gives the defaults, a bad one the
// defaults for its bad fields (see PlayerSettings::Parse).
#pragma once

#include <string>

#include "platform/settings/player_settings.h"

namespace engine {

class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual PlayerSettings Load() = 0;
    // Replaces what is stored with `settings`; false with `error` set when it could not, in
    // which case what was stored before is still there, whole.
    virtual bool Save(const PlayerSettings& settings, std::string* error) = 0;
    virtual std::string Name() const = 0;  // for messages: the file's path, "memory", ...
};

}  // namespace engine
