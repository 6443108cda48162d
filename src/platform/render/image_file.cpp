#include "platform/render/image_file.h"

#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <initializer_list>

#include "platform/files/file_source.h"

namespace engine {
namespace {

// The formats textures come in. stb_image reads more (PNM, PSD, HDR, PIC, TGA), but no picture
// of the game is one, and its PNM reader misreads 16-bit samples: a 13-byte file reads outside
// the pixels it allocated. Those never reach it.
bool KnownFormat(std::span<const uint8_t> b) {
    auto starts = [&](std::initializer_list<uint8_t> magic) {
        return b.size() >= magic.size() && std::equal(magic.begin(), magic.end(), b.begin());
    };
    return starts({0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}) || starts({0xff, 0xd8, 0xff}) ||
           starts({'B', 'M'}) || starts({'G', 'I', 'F', '8'});
}

}  // namespace

bool ImageFile::Decode(std::span<const uint8_t> bytes, std::string& error) {
    width_ = height_ = 0;
    rgba_.clear();
    if (bytes.empty()) {
        error = "empty file";
        return false;
    }
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {
        error = "file too large";
        return false;
    }
    if (!KnownFormat(bytes)) {
        error = "not an image: not a PNG, JPEG, BMP or GIF file";
        return false;
    }
    const int size = static_cast<int>(bytes.size());
    int w = 0, h = 0, n = 0;
    // The header alone first: stb_image reserves what the header asks for before it reads on.
    if (!stbi_info_from_memory(bytes.data(), size, &w, &h, &n)) {
        error = std::string("not an image: ") + stbi_failure_reason();
        return false;
    }
    const std::string dims = std::to_string(w) + " x " + std::to_string(h);
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        error = dims + " pixels; at most " + std::to_string(kMaxSide) + " a side";
        return false;
    }
    if (int64_t(w) * h > int64_t(bytes.size()) * kMaxPixelsPerByte) {
        error = dims + " pixels is more than " + std::to_string(bytes.size()) + " bytes can hold";
        return false;
    }
    unsigned char* data = stbi_load_from_memory(bytes.data(), size, &w, &h, &n, 4);
    if (!data) {
        error = std::string("does not decode: ") + stbi_failure_reason();
        return false;
    }
    width_ = w;
    height_ = h;
    rgba_.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    return true;
}

bool ImageFile::Load(const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!FileSource::Current().Read(path, bytes, why)) {
        width_ = height_ = 0;
        rgba_.clear();
        error = "image '" + path + "' does not load: it does not open";
        return false;
    }
    if (!Decode(bytes, error)) {
        error = "image '" + path + "' does not load: " + error;
        return false;
    }
    return true;
}

}  // namespace engine
