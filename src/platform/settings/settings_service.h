// settings_service.h — the world's player settings: read from its store once the runner gives it
// one (memory until then, so tests and headless runs start from the defaults), put into effect
// at once on every change (ApplyPlayerSettings), and written back when the settings screen
// closes. A save that fails is a warning: the game goes on with the settings it has.
#pragma once

#include <memory>
#include <string>

#include "platform/core/facility.h"
#include "platform/settings/player_settings.h"
#include "platform/settings/settings_store.h"

namespace engine {

class SettingsService : public Facility {
public:
    explicit SettingsService(World& world);
    ~SettingsService() override;

    // Loads from `store` and applies what it holds.
    void Use(std::unique_ptr<SettingsStore> store);
    const PlayerSettings& current() const { return current_; }
    void Change(const PlayerSettings& settings);
    // Writes the current settings; false (and a warning) when the store could not.
    bool Save();
    SettingsStore& store() { return *store_; }

private:
    World& world_;
    std::unique_ptr<SettingsStore> store_;
    PlayerSettings current_;
};

}  // namespace engine
