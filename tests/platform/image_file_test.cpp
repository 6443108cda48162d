// Image files: the header's size is checked before anything is decoded, so a few bytes cannot
// ask for gigabytes; real images decode whole.
#include "platform/render/image_file.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using engine::ImageFile;

void Put32be(std::vector<uint8_t>& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
}

uint32_t Crc32(const uint8_t* p, size_t n) {
    uint32_t crc = 0xffffffffu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    return ~crc;
}

void PutChunk(std::vector<uint8_t>& b, const char* type, const std::vector<uint8_t>& data) {
    Put32be(b, static_cast<uint32_t>(data.size()));
    const size_t start = b.size();
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), data.begin(), data.end());
    Put32be(b, Crc32(b.data() + start, b.size() - start));
}

// A PNG whose header asks for width x height RGBA pixels, followed by a token of data.
std::vector<uint8_t> PngHeader(uint32_t width, uint32_t height, size_t dataBytes = 8) {
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    Put32be(ihdr, width);
    Put32be(ihdr, height);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace
    PutChunk(b, "IHDR", ihdr);
    std::vector<uint8_t> idat = {0x78, 0x9c};  // a zlib header, then nothing that inflates
    idat.resize(dataBytes, 0);
    PutChunk(b, "IDAT", idat);
    PutChunk(b, "IEND", {});
    return b;
}

std::vector<uint8_t> GifHeader(uint16_t width, uint16_t height) {
    std::vector<uint8_t> b = {'G', 'I', 'F', '8', '9', 'a'};
    b.insert(b.end(), {uint8_t(width), uint8_t(width >> 8), uint8_t(height), uint8_t(height >> 8)});
    b.insert(b.end(), {0, 0, 0, ';'});
    return b;
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

TEST(ImageFile, HeadersAskingForMoreThanTheCapOrTheFileCanHoldAreRefused) {
    const struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* why;  // in the error
    } cases[] = {
        {"empty", {}, "empty"},
        {"not an image", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "not an image"},
        {"PNG one pixel too wide", PngHeader(8193, 1), "at most 8192 a side"},
        {"PNG one pixel too tall", PngHeader(1, 8193), "at most 8192 a side"},
        {"PNG 65535 a side", PngHeader(65535, 65535), "not an image"},  // stb refuses it too
        {"PNG 2^31 wide", PngHeader(0x80000000u, 1), "not an image"},
        {"PNG 8192 a side in 65 bytes", PngHeader(8192, 8192), "bytes can hold"},
        {"PNG 3000 a side in 1 KiB", PngHeader(3000, 3000, 1024), "bytes can hold"},
        {"GIF 65535 a side", GifHeader(65535, 65535), "at most 8192 a side"},
        {"GIF 8000 a side in 17 bytes", GifHeader(8000, 8000), "bytes can hold"},
        {"PNG small but with nothing to inflate", PngHeader(16, 16), "does not decode"},
        // stb_image reads these, but no picture of the game is one; its PNM reader misreads
        // 16-bit samples (this one read outside what it allocated).
        {"PNM with 16-bit samples",
         {'P', '6', '3', '\r', '6', '6', '6', '6', '\r', '6', '6', '6', 0},
         "not a PNG, JPEG, BMP or GIF"},
        {"PNM with 8-bit samples",
         {'P', '5', ' ', '1', ' ', '1', ' ', '2', '5', '5', '\n', 7},
         "not a PNG, JPEG, BMP or GIF"},
        {"TGA",
         {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 24, 0, 1, 2, 3},
         "not a PNG, JPEG, BMP or GIF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageFile image;
        std::string error;
        EXPECT_FALSE(image.Decode(c.bytes, error));
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
        EXPECT_EQ(image.width(), 0);
        EXPECT_TRUE(image.rgba().empty());
    }
}

TEST(ImageFile, ShippedImagesDecodeWholeAndFailuresNameTheFile) {
    const std::string path = std::string(ABISMO_SOURCE_DIR) + "/assets/textures/notes/motto.png";
    const std::vector<uint8_t> bytes = ReadBytes(path);
    ASSERT_GT(bytes.size(), 24u);
    const auto be32 = [&](size_t at) {
        return int(bytes[at] << 24 | bytes[at + 1] << 16 | bytes[at + 2] << 8 | bytes[at + 3]);
    };
    ImageFile image;
    std::string error;
    ASSERT_TRUE(image.Load(path, error)) << error;
    EXPECT_EQ(image.width(), be32(16));
    EXPECT_EQ(image.height(), be32(20));
    EXPECT_EQ(image.rgba().size(), size_t(image.width()) * size_t(image.height()) * 4);

    const std::vector<uint8_t> half(bytes.begin(), bytes.begin() + long(bytes.size() / 2));
    EXPECT_FALSE(image.Decode(half, error));
    EXPECT_TRUE(image.rgba().empty());

    EXPECT_FALSE(image.Load("/no/such/picture.png", error));
    EXPECT_NE(error.find("/no/such/picture.png"), std::string::npos) << error;
}

// A JPEG Huffman table holds at most 256 codes; stb_image would write one more past its table.
TEST(ImageFile, AJpegTableOfMoreThan256CodesIsRefusedAndAGoodJpegDecodes) {
    std::vector<uint8_t> rgb(16 * 16 * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7);
    std::vector<uint8_t> jpeg;
    stbi_write_jpg_to_func(
        [](void* out, void* data, int size) {
            auto* bytes = static_cast<uint8_t*>(data);
            static_cast<std::vector<uint8_t>*>(out)->insert(
                static_cast<std::vector<uint8_t>*>(out)->end(), bytes, bytes + size);
        },
        &jpeg, 16, 16, 3, rgb.data(), 90);
    ImageFile image;
    std::string error;
    ASSERT_TRUE(image.Decode(jpeg, error)) << error;
    EXPECT_EQ(image.width(), 16);

    // The first table's count of 16-bit codes raised until the table claims 257 codes.
    size_t dht = 2;
    while (dht + 4 < jpeg.size() && !(jpeg[dht] == 0xff && jpeg[dht + 1] == 0xc4))
        dht += 2 + (size_t(jpeg[dht + 2]) << 8 | jpeg[dht + 3]);
    ASSERT_LT(dht + 21, jpeg.size()) << "the writer's JPEG has a Huffman table";
    int codes = 0;
    for (int i = 1; i <= 16; ++i) codes += jpeg[dht + 4 + i];
    std::vector<uint8_t> bad = jpeg;
    bad[dht + 4 + 16] = static_cast<uint8_t>(bad[dht + 4 + 16] + 257 - codes);
    EXPECT_FALSE(image.Decode(bad, error));
    EXPECT_NE(error.find("Huffman table holds more than 256 codes"), std::string::npos) << error;

    const std::vector<uint8_t> found = {0xff, 0xd8, 0xff, 0xc4, 0x00, 0x3a, 0x00,
                                        0x00, 0x00, 0x00, 0x06, 0xf8, 0x2e};  // by the fuzzer
    EXPECT_FALSE(image.Decode(found, error));
    // The same table after bytes between segments, which stb_image skips to find the next one.
    std::vector<uint8_t> padded = {0xff, 0xd8, 0xff, 0xee, 0x00, 0x04, 0xb5, 0xb5, 0xb5, 0x8e};
    padded.insert(padded.end(), bad.begin() + long(dht), bad.end());
    EXPECT_FALSE(image.Decode(padded, error));
    EXPECT_NE(error.find("Huffman table holds more than 256 codes"), std::string::npos) << error;
}

// A data chunk claiming more than the file holds: stb_image would reserve all of it first.
TEST(ImageFile, APngChunkClaimingMoreThanTheFileHoldsIsRefused) {
    std::vector<uint8_t> png = PngHeader(64, 8);
    const size_t idat = 33;  // after the signature and IHDR
    ASSERT_TRUE(std::equal(png.begin() + idat + 4, png.begin() + idat + 8, "IDAT"));
    for (uint32_t claim : {0x7fffffffu, 0x80000000u, uint32_t(png.size())}) {
        std::vector<uint8_t> bad = png;
        for (int i = 0; i < 4; ++i) bad[idat + i] = uint8_t(claim >> (24 - 8 * i));
        ImageFile image;
        std::string error;
        EXPECT_FALSE(image.Decode(bad, error));
        EXPECT_NE(error.find("a chunk claims " + std::to_string(claim) + " bytes"),
                  std::string::npos)
            << error;
    }
}

// A file cut off inside a chunk's length, type, data or checksum after its header (a cut header
// is no image), an empty data chunk among them.
TEST(ImageFile, APngCutOffInsideAChunkIsRefused) {
    for (size_t data : {size_t(0), size_t(8)}) {
        const std::vector<uint8_t> png = PngHeader(64, 8, data);
        const size_t iend = png.size() - 12;
        for (size_t cut = 34; cut < png.size(); ++cut) {
            if (cut == iend) continue;  // whole chunks, IEND missing
            SCOPED_TRACE("data " + std::to_string(data) + ", cut at " + std::to_string(cut));
            ImageFile image;
            std::string error;
            EXPECT_FALSE(image.Decode({png.data(), cut}, error));
            EXPECT_NE(error.find(" chunk"), std::string::npos) << error;  // ours, not stb's
        }
    }
}

// Empty data chunks carry nothing: the picture is the same with them (and stb_image, which
// offsets a null buffer by an empty first one, never sees them).
TEST(ImageFile, EmptyDataChunksLeaveThePictureAsItIs) {
    const std::string path = std::string(ABISMO_SOURCE_DIR) + "/assets/textures/notes/motto.png";
    const std::vector<uint8_t> bytes = ReadBytes(path);
    ImageFile plain;
    std::string error;
    ASSERT_TRUE(plain.Decode(bytes, error)) << error;

    // Before the first IDAT, and between IHDR and the rest: 8 signature + 25 IHDR bytes.
    std::vector<uint8_t> padded(bytes.begin(), bytes.begin() + 33);
    PutChunk(padded, "IDAT", {});
    PutChunk(padded, "IDAT", {});
    padded.insert(padded.end(), bytes.begin() + 33, bytes.end());
    ImageFile image;
    ASSERT_TRUE(image.Decode(padded, error)) << error;
    EXPECT_EQ(image.width(), plain.width());
    EXPECT_EQ(image.height(), plain.height());
    EXPECT_EQ(image.rgba(), plain.rgba());

    // A file that is only empty data chunks is still no picture.
    std::vector<uint8_t> hollow = PngHeader(64, 8, 0);
    EXPECT_FALSE(image.Decode(hollow, error));
}

}  // namespace
