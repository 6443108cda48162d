// memory_settings_store.h — settings kept in memory as the text a file would hold; headless runs
// and tests.
#pragma once

#include <string>

#include "platform/settings/settings_store.h"

namespace engine {

class MemorySettingsStore : public SettingsStore {
public:
    explicit MemorySettingsStore(std::string text = {}) : text_(std::move(text)) {}
    PlayerSettings Load() override {
        return text_.empty() ? PlayerSettings{} : PlayerSettings::Parse(text_, Name());
    }
    bool Save(const PlayerSettings& settings, std::string*) override {
        text_ = settings.ToJson();
        return true;
    }
    std::string Name() const override { return "memory"; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

}  // namespace engine
