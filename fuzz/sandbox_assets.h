// sandbox_assets.h — the assets folder the scene, template and cutscene targets load from: a
// temporary folder whose entries link to the real assets, plus a "fuzz" folder for the file under
// test. Inputs name it by the same relative paths a game file uses ("templates/items/can.json",
// "fuzz/template.json"), so a seed copied from the game works unchanged.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/core/world.h"

namespace abismo_fuzz {

class SandboxAssets {
public:
    // The one folder of this process, made on first use and removed at exit.
    static SandboxAssets& Get();

    const std::string& dir() const { return dir_; }
    // Writes `bytes` to `relative` under the folder; returns the full path.
    std::string Write(const std::string& relative, std::span<const uint8_t> bytes) const;
    std::string Write(const std::string& relative, const std::string& text) const;
    // A headless world on this folder; errors only on stderr, as a refused load is expected.
    engine::WorldConfig Config() const;

    ~SandboxAssets();

private:
    SandboxAssets();
    std::string dir_;
};

}  // namespace abismo_fuzz
