// audio_fixture.h — what the audio tests share: the levels that count as silent and as sounding,
// the game's sound files, test tones made in code, a world listening to a clip, WAV files built
// byte by byte and Ogg pages edited in place.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/audio/pcm_data.h"
#include "platform/testing/headless_world.h"

namespace test {

constexpr float kSilent = 1e-4f;    // peak below this: nothing sounded
constexpr float kSounding = 0.02f;  // peak above this: a test tone sounded
constexpr int kClipRate = 22050;

inline std::string SoundPath(const std::string& file) {
    return std::string(ABISMO_SOURCE_DIR) + "/assets/sounds/" + file;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// A clip that is a 440 Hz sine of `amplitude` for `loud` seconds, then silence up to `total`.
inline std::shared_ptr<engine::AudioClip> Tone(float loud, float total = -1,
                                               float amplitude = 0.5f) {
    if (total < loud) total = loud;
    engine::PcmData pcm;
    pcm.channels = 1;
    pcm.sampleRate = kClipRate;
    const int frames = static_cast<int>(std::lround(total * kClipRate));
    const int loudFrames = static_cast<int>(std::lround(loud * kClipRate));
    pcm.samples.resize(static_cast<size_t>(frames));
    for (int i = 0; i < loudFrames; ++i)
        pcm.samples[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(
            amplitude * 32767 * std::sin(2 * std::numbers::pi * 440.0 * i / kClipRate)));
    return std::make_shared<engine::AudioClip>("tone", std::move(pcm));
}

// --- WAV files built byte by byte --------------------------------------------------------------

inline void Put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}
inline void Patch32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutChunk(std::vector<uint8_t>& b, const char* id, const std::vector<uint8_t>& body) {
    b.insert(b.end(), id, id + 4);
    Put32(b, static_cast<uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() & 1) b.push_back(0);
}

// One world listening to a clip, played straight (no panning or distance), started but not yet
// playing.
struct Listening {
    Listening(std::shared_ptr<engine::AudioClip> clip, bool loop) {
        world.Spawn<engine::AudioListener>("Ears");
        source = &world.Spawn<engine::AudioSource>("Src", [&](engine::AudioSource& s) {
            s.clip = std::move(clip);
            s.spatialBlend = 0;
            s.loop = loop;
            s.playOnAwake = false;
        });
        world.StartScene();
        audio = &world.GetFacility<engine::AudioSystem>();
    }
    engine::testing::HeadlessWorld world;
    engine::AudioSource* source = nullptr;
    engine::AudioSystem* audio = nullptr;
};

// --- Ogg pages edited in place ----------------------------------------------------------------

// The Ogg page checksum: CRC-32, polynomial 0x04c11db7, not reflected, over the page with its
// checksum field zeroed.
inline uint32_t OggCrc(const uint8_t* p, size_t n) {
    uint32_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        crc ^= static_cast<uint32_t>(p[i]) << 24;
        for (int k = 0; k < 8; ++k) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
    }
    return crc;
}

struct OggPage {
    size_t begin, end;
};

// An edited segment count or lacing value may claim more than the file holds: that page then
// ends with the file.
inline std::vector<OggPage> OggPages(const std::vector<uint8_t>& b) {
    std::vector<OggPage> pages;
    for (size_t pos = 0; pos + 27 <= b.size();) {
        const size_t segments = std::min<size_t>(b[pos + 26], b.size() - pos - 27);
        size_t end = pos + 27 + segments;
        for (size_t i = 0; i < segments; ++i) end += b[pos + 27 + i];
        end = std::min(end, b.size());
        pages.push_back({pos, end});
        pos = end;
    }
    return pages;
}

// Gives the page holding byte `at` a valid checksum again, so the edit reaches the decoder.
inline void ResealPage(std::vector<uint8_t>& b, size_t at) {
    for (const OggPage& page : OggPages(b)) {
        if (at < page.begin || at >= page.end) continue;
        Patch32(b, page.begin + 22, 0);
        Patch32(b, page.begin + 22, OggCrc(b.data() + page.begin, page.end - page.begin));
    }
}

struct WavSpec {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 22050;
    uint16_t bits = 16;
    int blockAlignDelta = 0;
    bool extensible = false;
    uint16_t extensibleCode = 1;  // the sub-format's code: 1 PCM, 3 float
    std::vector<uint8_t> data{0x00, 0x80, 0xff, 0x7f, 0x01, 0x00};
    std::vector<std::pair<std::string, std::vector<uint8_t>>> extraChunks;  // before fmt
    bool dataFirst = false;
};

inline std::vector<uint8_t> FmtBody(const WavSpec& s) {
    std::vector<uint8_t> fmt;
    Put16(fmt, s.extensible ? 0xFFFE : s.format);
    Put16(fmt, s.channels);
    Put32(fmt, s.rate);
    const uint32_t align = static_cast<uint32_t>(s.channels * (s.bits / 8) + s.blockAlignDelta);
    Put32(fmt, s.rate * align);
    Put16(fmt, align);
    Put16(fmt, s.bits);
    if (s.extensible) {
        Put16(fmt, 22);
        Put16(fmt, s.bits);
        Put32(fmt, s.channels == 2 ? 3 : 4);
        const uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                  0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        Put16(fmt, s.extensibleCode);
        fmt.insert(fmt.end(), tail, tail + 14);
    }
    return fmt;
}

inline std::vector<uint8_t> Wrap(const std::vector<uint8_t>& chunks) {
    std::vector<uint8_t> b{'R', 'I', 'F', 'F'};
    Put32(b, static_cast<uint32_t>(4 + chunks.size()));
    b.insert(b.end(), {'W', 'A', 'V', 'E'});
    b.insert(b.end(), chunks.begin(), chunks.end());
    return b;
}

inline std::vector<uint8_t> BuildWav(const WavSpec& s) {
    std::vector<uint8_t> chunks;
    for (const auto& [id, body] : s.extraChunks) PutChunk(chunks, id.c_str(), body);
    if (s.dataFirst) PutChunk(chunks, "data", s.data);
    PutChunk(chunks, "fmt ", FmtBody(s));
    if (!s.dataFirst) PutChunk(chunks, "data", s.data);
    return Wrap(chunks);
}

}  // namespace test
