// object.h — identity of engine objects and the weak references between them.
// Every GameObject and Component owns a slot in one process-wide table. Destroying an object
// bumps its slot's generation, so every Ref to it reads null from then on, while the memory
// itself is released at the end of the frame.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    uint32_t slot() const { return slot_; }
    uint32_t generation() const { return generation_; }
    // False once Destroy has run on it (the memory may still be there until the frame ends).
    bool alive() const;

protected:
    // Makes every Ref to this object read null. Called by the world when the object is destroyed.
    void Invalidate();

private:
    uint32_t slot_;
    uint32_t generation_;
    friend class World;
};

namespace detail {
struct Slot {
    uint32_t generation = 1;
    bool live = false;
};
// The table is only ever indexed, never iterated by pointer, so growth is safe.
std::vector<Slot>& Slots();
inline bool SlotLive(uint32_t slot, uint32_t generation) {
    const auto& s = Slots();
    return slot < s.size() && s[slot].generation == generation && s[slot].live;
}
}  // namespace detail

// A non-owning reference that reads null once its target is destroyed. T may be any type an
// engine Object derives from, interfaces included.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) {
        Reset(other.Get());
    }

    T* Get() const { return ptr_ && detail::SlotLive(slot_, generation_) ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }

    void Reset(T* target = nullptr) {
        ptr_ = target;
        if (!target) return;
        const Object* o = AsObject(target);
        slot_ = o->slot();
        generation_ = o->generation();
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    static const Object* AsObject(T* t) {
        if constexpr (std::is_base_of_v<Object, T>)
            return t;
        else
            return dynamic_cast<const Object*>(t);
    }
    T* ptr_ = nullptr;
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

}  // namespace engine
