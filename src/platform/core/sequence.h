// sequence.h — timed sequences as C++20 coroutines. A Sequence is started through
// Component::StartSequence, which runs its first step at once; it then suspends on one of
//   co_await WaitSeconds{s};    // s seconds of scaled time (stands still at time scale 0)
//   co_await NextFrame{};       // the next frame's resume step
//   co_await WaitEndOfFrame{};  // after this frame is rendered (runs even at time scale 0)
// A sequence may also co_await another Sequence, which runs as a nested step and resumes the
// caller when it finishes.
#pragma once

#include <cstdint>
#include <exception>
#include <utility>
#if __has_include(<coroutine>)
#include <coroutine>
#else
#include <experimental/coroutine>  // older libc++ (Emscripten 3.1) keeps them here
#endif

namespace engine {

namespace coro {
#if __has_include(<coroutine>)
using std::coroutine_handle;
using std::suspend_always;
#else
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
#endif
}  // namespace coro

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
        coro::coroutine_handle<promise_type> nested;  // child being awaited
        coro::coroutine_handle<promise_type> parent;  // who awaits this one
        std::exception_ptr error;

        Sequence get_return_object() {
            return Sequence(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        coro::suspend_always await_transform(WaitSeconds w) {
            wait = WaitKind::Seconds;
            seconds = w.seconds;
            return {};
        }
        coro::suspend_always await_transform(NextFrame) {
            wait = WaitKind::NextFrame;
            return {};
        }
        coro::suspend_always await_transform(WaitEndOfFrame) {
            wait = WaitKind::EndOfFrame;
            return {};
        }
        coro::suspend_always await_transform(Sequence&& child) {
            wait = WaitKind::Nested;
            nested = child.Release();
            nested.promise().parent = coro::coroutine_handle<promise_type>::from_promise(*this);
            return {};
        }
    };
    using Handle = coro::coroutine_handle<promise_type>;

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
