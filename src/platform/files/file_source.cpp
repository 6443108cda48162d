/*
 * Keeps one process-wide file source behind Installed(), which Current hands out and Install
 * swaps; ReadText goes through whichever source it is called on.
 */
#include "platform/files/file_source.h"

#include "platform/files/platform_files.h"

namespace engine {
namespace {
std::shared_ptr<const FileSource>& Installed() {
    static std::shared_ptr<const FileSource> source = std::make_shared<PlatformFiles>();
    return source;
}
}  // namespace

bool FileSource::ReadText(const std::string& path, std::string& text, std::string& error) const {
    std::vector<uint8_t> bytes;
    if (!Read(path, bytes, error)) {
        text.clear();
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
}

const FileSource& FileSource::Current() {
    return *Installed();
}

std::shared_ptr<const FileSource> FileSource::Install(std::shared_ptr<const FileSource> source) {
    // Holds the old source past the swap. Once the caller drops the returned pointer, a reference
    // got earlier from Current() may dangle.
    std::shared_ptr<const FileSource> previous = Installed();
    Installed() = source ? std::move(source) : std::make_shared<PlatformFiles>();
    return previous;
}

}  // namespace engine
