/*
 * Reads a layer mask from JSON, given as an integer or as an array of layer numbers, and reports
 * any other kind of value through the load context.
 */
#include "platform/physics/layer_mask.h"

#include <nlohmann/json.hpp>

namespace engine {

void FieldCodec<uint32_t>::Read(const json& j, uint32_t& out, LoadContext& ctx) {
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
        // Collected aside and stored only after the loop. [20, 21] gives 0x100000 | 0x200000 =
        // 0x300000; a repeated layer changes nothing, and an empty list gives 0, no layers.
        uint32_t mask = 0;
        for (const json& e : j) {
            if (!e.is_number_integer() || e.get<long long>() < 0 || e.get<long long>() > 31)
                ctx.Fail("a layer list holds layer numbers 0..31, got " + e.dump());
            mask |= LayerBit(e.get<int>());
        }
        out = mask;
        return;
    }
    ctx.Fail("expected a layer mask (a number or a list of layers), got " + detail::JsonKind(j));
}

}  // namespace engine
