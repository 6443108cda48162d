// The player's settings file, read as the desktop build reads it at start (bad fields back to
// their defaults), then written out as a save writes it and read back. A save writes numbers to
// four decimals, so a file of the player's own may lose digits once; saving what was read back
// must then write the same file again. (The save's own file handling, with its flush to the
// disk, is left out: it would be most of the time of every input.)
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_target.h"
#include "fuzz/sandbox_assets.h"
#include "platform/settings/file_settings_store.h"

ABISMO_FUZZ_TARGET(settings) {
    const abismo_fuzz::SandboxAssets& assets = abismo_fuzz::SandboxAssets::Get();
    const std::string path = assets.Write("fuzz/settings.json", bytes);
    const engine::PlayerSettings read = engine::FileSettingsStore(path).Load();
    const std::string saved = read.ToJson();
    const std::string again = engine::PlayerSettings::Parse(saved, "saved settings").ToJson();
    if (again != saved) {
        std::fprintf(stderr, "fuzz: saved settings read back differently:\n%s\nthen\n%s\n",
                     saved.c_str(), again.c_str());
        std::abort();
    }
    return abismo_fuzz::kLoaded;
}
