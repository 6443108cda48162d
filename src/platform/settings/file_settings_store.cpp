/*
 * Reads and replaces the settings file at a single path. Load turns a missing, oversized or
 * unreadable file into defaults and hands the text of any other to PlayerSettings::Parse. Save
 * builds the whole text first, then goes through folder, temporary file, flush and rename in that
 * order; a failure on the way stops it with the old file still in place.
 */
#include "platform/settings/file_settings_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/log.h"

namespace engine {

namespace {

// Larger than any settings file the game writes; a bigger one is not ours to read.
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024;

std::string SystemError(const std::string& what, int code) {
    return what + ": " + std::strerror(code);
}

}  // namespace

std::string FileSettingsStore::DefaultPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // The XDG rule: a relative XDG_CONFIG_HOME is invalid and is ignored.
    if (config && config[0] == '/') return std::string(config) + "/abismo/settings.json";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return std::string(home) + "/.config/abismo/settings.json";
    // With an empty path Load finds no file and gives the defaults, and Save refuses.
    return {};
}

PlayerSettings FileSettingsStore::Load() {
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec)) return {};
    auto size = std::filesystem::file_size(path_, ec);
    if (ec || size > kMaxFileBytes) {
        Log::Warning("settings: " + path_ + ": " +
                     (ec ? "cannot be read" : "larger than a settings file can be") +
                     "; using the defaults");
        return {};
    }
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file passes this test and reaches Parse as empty text, which is warned about there
    // as invalid JSON.
    if (!in) {
        Log::Warning("settings: " + path_ + ": cannot be read; using the defaults");
        return {};
    }
    return PlayerSettings::Parse(text.str(), path_);
}

bool FileSettingsStore::Save(const PlayerSettings& settings, std::string* error) {
    auto fail = [&](const std::string& message) {
        if (error) *error = "settings: " + path_ + ": " + message;
        return false;
    };
    if (path_.empty()) return fail("no place to save settings");
    std::filesystem::path target(path_);
    std::error_code ec;
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) return fail("cannot make its folder: " + ec.message());

    const std::string text = settings.ToJson();
    // Beside the target, so the rename stays within one folder; the process id keeps two running
    // games off each other's temporary file.
    const std::string temp = path_ + ".tmp." + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail(SystemError("cannot write " + temp, errno));
    size_t written = 0;
    while (written < text.size()) {
        // A write may take only part of the text, so the next one starts after the bytes already
        // written.
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes sets no errno, so it is reported as a full disk.
            int code = n < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(temp.c_str());
            return fail(SystemError("cannot write " + temp, code));
        }
        written += static_cast<size_t>(n);
    }
    // On the disk before the rename: otherwise a power cut can leave the new name on empty data.
    int code = ::fsync(fd) == 0 ? 0 : errno;
    // Closed even after a failed fsync, and the first error is the one kept.
    if (::close(fd) != 0 && code == 0) code = errno;
    if (code != 0) {
        ::unlink(temp.c_str());
        return fail(SystemError("cannot write " + temp, code));
    }
    if (::rename(temp.c_str(), path_.c_str()) != 0) {
        // Saved before unlink, which can overwrite errno.
        int code = errno;
        ::unlink(temp.c_str());
        return fail(SystemError("cannot replace it", code));
    }
    return true;
}

}  // namespace engine
