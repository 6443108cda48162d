// layer_mask.h — layer masks: bit n stands for layer n (0..31). Scene files write a mask either
// as a plain number or, more readably, as the list of its layers:
//   "detectedLayers": [20, 21]        "blockingLayers": 1048576        "detectedLayers": -1 (all)
#pragma once

#include <cstdint>

#include "platform/core/reflection.h"

namespace engine {

inline constexpr uint32_t kAllLayers = 0xffffffffu;
inline constexpr uint32_t kNoLayers = 0;

constexpr uint32_t LayerBit(int layer) {
    return layer >= 0 && layer < 32 ? 1u << layer : 0u;
}
constexpr bool LayerInMask(int layer, uint32_t mask) {
    return (LayerBit(layer) & mask) != 0;
}

template <>
struct FieldCodec<uint32_t> {
    static constexpr const char* kName = "layer mask";
    static void Read(const json& j, uint32_t& out, LoadContext& ctx) {
        if (j.is_number_integer()) {
            // Past a long long an unsigned value would wrap to -1, "all layers".
            if (j.is_number_unsigned() && j.get<unsigned long long>() > 0xffffffffull)
                ctx.Fail("a layer mask must lie in [0, 2^32) or be -1");
            long long v = j.get<long long>();
            if (v == -1) {
                out = kAllLayers;
                return;
            }
            if (v < 0 || v > 0xffffffffll) ctx.Fail("a layer mask must lie in [0, 2^32) or be -1");
            out = static_cast<uint32_t>(v);
            return;
        }
        if (j.is_array()) {
            uint32_t mask = 0;
            for (const json& e : j) {
                if (!e.is_number_integer() || e.get<long long>() < 0 || e.get<long long>() > 31)
                    ctx.Fail("a layer list holds layer numbers 0..31, got " + e.dump());
                mask |= LayerBit(e.get<int>());
            }
            out = mask;
            return;
        }
        ctx.Fail("expected a layer mask (a number or a list of layers), got " +
                 detail::JsonKind(j));
    }
};

}  // namespace engine
