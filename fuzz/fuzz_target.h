// fuzz_target.h — one entry function per file kind the game loads, fed arbitrary bytes by
// libFuzzer (one executable per target) and by abismo_corpus_replay (every target, over its
// corpus). An entry says whether the loader took the input or refused it; refusing is the
// loader's job, so only a crash, a sanitizer report, a leak, a hang or a huge allocation counts
// as a finding.
//
//   ABISMO_FUZZ_TARGET(wav) {                       // in wav_fuzz.cpp
//       std::string error;
//       if (!engine::AudioClip::Decode("fuzz", bytes, error)) return Refused(error);
//       return kLoaded;
//   }
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace abismo_fuzz {

enum class Outcome { Loaded, Refused };
inline constexpr Outcome kLoaded = Outcome::Loaded;
inline constexpr Outcome kRefused = Outcome::Refused;

// kRefused, keeping why for abismo_corpus_replay -v.
Outcome Refused(const std::string& why);
const std::string& LastRefusal();

class FuzzTarget {
public:
    using Entry = Outcome (*)(std::span<const uint8_t> bytes);

    FuzzTarget(const char* name, Entry entry);

    const char* name;
    Entry entry;

    // Every target linked into this executable, in link order.
    static const std::vector<const FuzzTarget*>& All();
    static const FuzzTarget* Find(const std::string& name);
};

}  // namespace abismo_fuzz

#define ABISMO_FUZZ_TARGET(target)                                                        \
    static abismo_fuzz::Outcome FuzzOne_##target(std::span<const uint8_t> bytes);         \
    static const abismo_fuzz::FuzzTarget kFuzzTarget_##target{#target, FuzzOne_##target}; \
    static abismo_fuzz::Outcome FuzzOne_##target(std::span<const uint8_t> bytes)
