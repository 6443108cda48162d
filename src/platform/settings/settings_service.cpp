/*
 * Keeps the current settings and applies them to the world through Change, which Use also calls
 * after loading from a new store. The initial memory store is neither loaded nor applied, and
 * changes reach a store only through Save.
 */
#include "platform/settings/settings_service.h"

#include "platform/core/log.h"
#include "platform/settings/apply_player_settings.h"
#include "platform/settings/memory_settings_store.h"

namespace engine {

SettingsService::SettingsService(World& world)
    : world_(world), store_(std::make_unique<MemorySettingsStore>()) {}

SettingsService::~SettingsService() = default;

void SettingsService::Use(std::unique_ptr<SettingsStore> store) {
    store_ = std::move(store);
    Change(store_->Load());
}

void SettingsService::Change(const PlayerSettings& settings) {
    current_ = settings;
    ApplyPlayerSettings(world_, current_);
}

bool SettingsService::Save() {
    std::string error;
    if (store_->Save(current_, &error)) return true;
    Log::Warning(error + "; the settings stay as they are for this run");
    return false;
}

}  // namespace engine
