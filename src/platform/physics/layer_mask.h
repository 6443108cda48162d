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
    static void Read(const json& j, uint32_t& out, LoadContext& ctx);
};

}  // namespace engine
