// sequence.h — timed sequences as C++20 coroutines. A Sequence is started through
// Component::StartSequence, which runs its first step at once; it then suspends on one of
//   co_await WaitSeconds{s};    // s seconds of scaled time (stands still at time scale 0)
//   co_await NextFrame{};       // the next frame's resume step
//   co_await WaitEndOfFrame{};  // after this frame is rendered (runs even at time scale 0)
// A sequence may also co_await another Sequence, which runs as a nested step and resumes the
// caller when it finishes.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace engine {

struct WaitSeconds {
    float seconds = 0;
};
struct WaitEndOfFrame {};
struct NextFrame {};

enum class WaitKind : uint8_t { None, Seconds, NextFrame, EndOfFrame, Nested };

class Sequence {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        float seconds = 0;
        std::coroutine_handle<promise_type> nested;  // child being awaited
        std::coroutine_handle<promise_type> parent;  // who awaits this one
        std::exception_ptr error;

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        std::suspend_always await_transform(WaitSeconds w) {
            wait = WaitKind::Seconds;
            seconds = w.seconds;
            return {};
        }
        std::suspend_always await_transform(NextFrame) {
            wait = WaitKind::NextFrame;
            return {};
        }
        std::suspend_always await_transform(WaitEndOfFrame) {
            wait = WaitKind::EndOfFrame;
            return {};
        }
        std::suspend_always await_transform(Sequence&& child) {
            wait = WaitKind::Nested;
            nested = child.Release();
            nested.promise().parent = std::coroutine_handle<promise_type>::from_promise(*this);
            return {};
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Sequence() {
        if (handle_) handle_.destroy();
    }
    Handle Release() { return std::exchange(handle_, {}); }
    explicit operator bool() const { return static_cast<bool>(handle_); }

private:
    Handle handle_;
};

// Identifies one running sequence; reads as not running once it finished or was stopped.
struct SequenceHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
};

}  // namespace engine
