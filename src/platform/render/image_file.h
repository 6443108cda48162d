// image_file.h — a PNG, JPEG, BMP or GIF file decoded to RGBA8 through stb_image, its header
// checked first so a file cannot ask for more memory than its size could ever fill. A checked
// file may keep its pixels encoded until they are first asked for: a run that never draws
// never pays for them.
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
    // Decode()'s checks alone (every one that reads no pixel), the bytes kept to be decoded when
    // rgba() is first called. width() and height() are known at once.
    bool Check(std::span<const uint8_t> bytes, std::string& error);
    // Decode() of the file at `path`; the error, "image '<path>' does not load: ...", names it.
    bool Load(const std::string& path, std::string& error);

    int width() const { return width_; }
    int height() const { return height_; }
    // width x height, top row first; decoded now if only checked so far. Empty if those pixels
    // turn out not to decode (the reason goes to stderr).
    const std::vector<uint8_t>& rgba() const;
    // False while a checked file's pixels are still encoded.
    bool decoded() const { return pending_.empty(); }

private:
    bool DecodePending(std::string& error) const;

    int width_ = 0, height_ = 0;
    // Pixels are decoded on first use, from a const image a model shares.
    mutable std::vector<uint8_t> rgba_;
    mutable std::vector<uint8_t> pending_;  // the checked file, while not yet decoded
};

}  // namespace engine
