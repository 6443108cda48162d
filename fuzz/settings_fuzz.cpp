// The player's settings file, read as the desktop build reads it at start (bad fields back to
// their defaults), put into effect, saved again through the same store, and read back: what was
// saved must read back the same.
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "fuzz/fuzz_target.h"
#include "fuzz/sandbox_assets.h"
#include "platform/settings/file_settings_store.h"
#include "platform/settings/settings_service.h"

ABISMO_FUZZ_TARGET(settings) {
    const abismo_fuzz::SandboxAssets& assets = abismo_fuzz::SandboxAssets::Get();
    const std::string path = assets.Write("fuzz/settings.json", bytes);
    engine::World world(assets.Config());
    auto& service = world.GetFacility<engine::SettingsService>();
    service.Use(std::make_unique<engine::FileSettingsStore>(path));
    const engine::PlayerSettings read = service.current();
    if (!service.Save()) return abismo_fuzz::Refused("the settings did not save");
    if (!(engine::FileSettingsStore(path).Load() == read)) {
        std::fprintf(stderr, "fuzz: settings saved do not read back the same\n");
        std::abort();
    }
    return abismo_fuzz::kLoaded;
}
