// file_settings_store.h — settings in a JSON file, by default $XDG_CONFIG_HOME/abismo/settings.json
// (~/.config/abismo/settings.json without it). Saving writes a temporary file beside it, flushes
// it to the disk and renames it over the old one, so a crash or a full disk mid-write never
// leaves a half-written file in its place.
#pragma once

#include <string>

#include "platform/settings/settings_store.h"

namespace engine {

class FileSettingsStore : public SettingsStore {
public:
    explicit FileSettingsStore(std::string path) : path_(std::move(path)) {}
    PlayerSettings Load() override;
    bool Save(const PlayerSettings& settings, std::string* error) override;
    std::string Name() const override { return path_; }

    // The desktop's place for the file; empty when neither XDG_CONFIG_HOME nor HOME is set.
    static std::string DefaultPath();

private:
    std::string path_;
};

}  // namespace engine
