#include "platform/render/image_file.h"

#include <stb_image.h>

#include <algorithm>
#include <climits>
#include <cstdio>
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

// Every Huffman table of a JPEG holds at most 256 codes. stb_image writes one byte per code into
// a table of 257 without checking, so a few bytes could write past it. Walks the markers (and the
// scans' entropy-coded data, where later tables of a progressive file follow); false at the
// first table that claims more, or one cut short.
bool JpegTablesFit(std::span<const uint8_t> b) {
    size_t at = 2;  // after SOI
    while (at + 4 <= b.size()) {
        if (b[at] != 0xff) {  // padding between segments: stb_image scans past it too
            ++at;
            continue;
        }
        const uint8_t marker = b[at + 1];
        if (marker == 0xff) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xd9) return true;  // EOI
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) {
            at += 2;
            continue;
        }
        const size_t length = size_t(b[at + 2]) << 8 | b[at + 3];
        if (length < 2 || at + 2 + length > b.size()) return marker != 0xc4;
        if (marker == 0xc4) {
            for (size_t t = at + 4, end = at + 2 + length; t < end;) {
                if (t + 17 > end) return false;
                size_t codes = 0;
                for (int i = 1; i <= 16; ++i) codes += b[t + i];
                if (codes > 256) return false;
                t += 17 + codes;
            }
        }
        at += 2 + length;
        if (marker == 0xda) {  // a scan: its data runs to the next marker that is not a restart
            while (at + 1 < b.size() &&
                   !(b[at] == 0xff && b[at + 1] != 0 && !(b[at + 1] >= 0xd0 && b[at + 1] <= 0xd7)))
                ++at;
        }
    }
    return true;
}

}  // namespace

namespace {

// What stb_image would trip on in a PNG's chunks, checked first. A chunk that claims more bytes
// than the file holds is refused: stb reserves a data chunk's claimed length (up to 2 GiB)
// before it finds the bytes missing. IDAT chunks of no bytes are left out (`out`, `stripped`):
// stb offsets its still-null data buffer by them, which is undefined, and they carry nothing.
std::string PngProblem(std::span<const uint8_t> png, std::vector<uint8_t>& out, bool& stripped) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    stripped = false;
    if (png.size() < 8 || !std::equal(kSignature, kSignature + 8, png.begin())) return {};
    auto be32 = [&](size_t at) {
        return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 |
               uint32_t(png[at + 3]);
    };
    auto is = [&](size_t at, const char* type) {
        return std::equal(png.begin() + at + 4, png.begin() + at + 8, type);
    };
    size_t at = 8;
    bool ended = false;
    for (; at + 12 <= png.size(); at += 12 + be32(at)) {
        const uint32_t length = be32(at);
        if (length > png.size() - at - 12)
            return "a chunk claims " + std::to_string(length) + " bytes; the file has " +
                   std::to_string(png.size() - at - 12) + " after it";
        stripped |= length == 0 && is(at, "IDAT");
        if ((ended = is(at, "IEND"))) break;
    }
    // stb reads a chunk's length and type before it finds the file ending: an empty data chunk
    // cut off there reaches the null buffer all the same.
    if (!ended && at < png.size())
        return "the file ends inside the chunk at byte " + std::to_string(at);
    if (!stripped) return {};
    out.assign(png.begin(), png.begin() + 8);
    for (at = 8; at + 12 <= png.size(); at += 12 + be32(at)) {
        if (!(be32(at) == 0 && is(at, "IDAT")))
            out.insert(out.end(), png.begin() + at, png.begin() + at + 12 + be32(at));
        if (is(at, "IEND")) break;
    }
    return {};
}

}  // namespace

bool ImageFile::Check(std::span<const uint8_t> bytes, std::string& error) {
    width_ = height_ = 0;
    rgba_.clear();
    pending_.clear();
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
    if (bytes[0] == 0xff && !JpegTablesFit(bytes)) {
        error = "does not decode: a JPEG Huffman table holds more than 256 codes or is cut short";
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
    std::vector<uint8_t> withoutEmptyData;
    bool stripped = false;
    if (const std::string problem = PngProblem(bytes, withoutEmptyData, stripped);
        !problem.empty()) {
        error = "does not decode: " + problem;
        return false;
    }
    if (stripped)
        pending_ = std::move(withoutEmptyData);
    else
        pending_.assign(bytes.begin(), bytes.end());
    width_ = w;
    height_ = h;
    return true;
}

bool ImageFile::DecodePending(std::string& error) const {
    if (pending_.empty()) return true;
    int w = 0, h = 0, n = 0;
    unsigned char* data =
        stbi_load_from_memory(pending_.data(), static_cast<int>(pending_.size()), &w, &h, &n, 4);
    pending_.clear();
    pending_.shrink_to_fit();
    if (!data) {
        error = std::string("does not decode: ") + stbi_failure_reason();
        return false;
    }
    rgba_.assign(data, data + size_t(w) * size_t(h) * 4);
    stbi_image_free(data);
    return true;
}

bool ImageFile::Decode(std::span<const uint8_t> bytes, std::string& error) {
    if (!Check(bytes, error)) return false;
    if (!DecodePending(error)) {
        width_ = height_ = 0;
        return false;
    }
    return true;
}

const std::vector<uint8_t>& ImageFile::rgba() const {
    if (!pending_.empty()) {
        std::string error;
        if (!DecodePending(error)) std::fprintf(stderr, "abismo: image %s\n", error.c_str());
    }
    return rgba_;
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
