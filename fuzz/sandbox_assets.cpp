/*
 * Builds a throwaway assets folder out of symlinks, once per process, and hands out file paths and
 * world settings that point into it. The constructor has made the folder, its links and its "fuzz"
 * subfolder by the time Get returns, so Write and Config can count on them.
 */
#include "fuzz/sandbox_assets.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/core/log.h"

namespace abismo_fuzz {

namespace fs = std::filesystem;

SandboxAssets& SandboxAssets::Get() {
    static SandboxAssets sandbox;
    return sandbox;
}

SandboxAssets::SandboxAssets() {
    std::string pattern = (fs::temp_directory_path() / "abismo_fuzz_XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable, null-terminated buffer.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        std::perror("fuzz: mkdtemp");
        std::abort();
    }
    dir_ = buf.data();
    const fs::path assets = fs::path(ABISMO_SOURCE_DIR) / "assets";
    for (const fs::directory_entry& e : fs::directory_iterator(assets))
        fs::create_symlink(e.path(), fs::path(dir_) / e.path().filename());
    fs::create_directory(fs::path(dir_) / "fuzz");
    engine::Log::SetStderrLevel(engine::LogLevel::Error);
}

SandboxAssets::~SandboxAssets() {
    // With an error_code, remove_all reports failure instead of throwing; an exception leaving
    // this destructor would end the process.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);  // the links go, not what they point at
}

std::string SandboxAssets::Write(const std::string& relative,
                                 std::span<const uint8_t> bytes) const {
    const std::string path = dir_ + "/" + relative;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // Catches a failed open too: the stream is then already in a failed state.
    if (!out) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
    return path;
}

std::string SandboxAssets::Write(const std::string& relative, const std::string& text) const {
    return Write(relative, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()),
                                                    text.size()));
}

engine::WorldConfig SandboxAssets::Config() const {
    engine::WorldConfig config;
    config.headless = true;
    config.assetsDir = dir_;
    return config;
}

}  // namespace abismo_fuzz
