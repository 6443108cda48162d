/*
 * Hands each object a slot and the slot's current generation, which together identify it. Freed
 * slots are reused last in, first out, before the table grows.
 */
#include "platform/core/object.h"

namespace engine {
namespace {
std::vector<uint32_t>& FreeSlots() {
    static std::vector<uint32_t> free;
    return free;
}
}  // namespace

namespace detail {
std::vector<Slot>& Slots() {
    static std::vector<Slot> slots;
    return slots;
}
}  // namespace detail

Object::Object() {
    auto& slots = detail::Slots();
    auto& free = FreeSlots();
    if (!free.empty()) {
        slot_ = free.back();
        free.pop_back();
    } else {
        slot_ = static_cast<uint32_t>(slots.size());
        slots.emplace_back();
    }
    generation_ = slots[slot_].generation;
    slots[slot_].live = true;
}

Object::~Object() {
    Invalidate();
    FreeSlots().push_back(slot_);  // reused under its new generation
}

bool Object::alive() const {
    return detail::SlotLive(slot_, generation_);
}

void Object::Invalidate() {
    auto& s = detail::Slots()[slot_];
    // Runs again from the destructor after an earlier call. If the first took generation 1 to 2,
    // the second finds 2 against the object's 1 and does nothing.
    if (s.generation == generation_) {
        s.generation++;
        s.live = false;
    }
}

}  // namespace engine
