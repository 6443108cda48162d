// image_file.h — a PNG, JPEG, BMP or GIF file decoded to RGBA8 through stb_image, its header
// checked first so a file cannot ask for more memory than its size could ever fill.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

class ImageFile {
public:
    // The largest side a texture may have.
    static constexpr int kMaxSide = 8192;
    // The most pixels one byte of a file can encode: deflate expands at most about 1032 to 1 and
    // a one-bit PNG packs 8 pixels a byte. The other formats stb_image reads pack fewer.
    static constexpr int64_t kMaxPixelsPerByte = 8 * 1032;

    // False with `error` saying why when `bytes` are not a PNG, JPEG, BMP or GIF image of at most
    // kMaxSide a side
    // whose size is within what its bytes can hold.
    bool Decode(std::span<const uint8_t> bytes, std::string& error);
    // Decode() of the file at `path`; the error, "image '<path>' does not load: ...", names it.
    bool Load(const std::string& path, std::string& error);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& rgba() const { return rgba_; }  // width x height, top row first

private:
    int width_ = 0, height_ = 0;
    std::vector<uint8_t> rgba_;
};

}  // namespace engine
