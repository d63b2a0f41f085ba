#pragma once
// Frame tasks: routines that span frames, written as coroutines.
//
//   engine::Task FadeOut() {
//       while (alpha > 0) { alpha -= engine::Time::deltaTime(); co_await engine::endOfFrame(); }
//   }
//   ... startTask(FadeOut());
//
// The first step runs inside the starting call. A task keeps running while its component is
// disabled; it ends with its component, its object's deactivation or the unloading of its scene.
#include <cstdint>
#include <exception>

#include "platform/core/coro.h"

namespace engine {

enum class WaitKind { None, NextFrame, EndOfFrame, Seconds };

struct Wait {
    WaitKind kind = WaitKind::None;
    double seconds = 0;
};

class Task {
public:
    struct promise_type {
        Wait wait;
        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        coro::suspend_never initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = other.handle_;
            other.handle_ = nullptr;
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { reset(); }

    bool done() const { return !handle_ || handle_.done(); }
    // Hands the coroutine over to its new owner (the engine's task list).
    Handle release() {
        Handle h = handle_;
        handle_ = nullptr;
        return h;
    }

private:
    Handle handle_ = nullptr;
    void reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = nullptr;
        }
    }
};

// What a task waits for; used with co_await.
struct WaitAwaiter {
    Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) const noexcept { h.promise().wait = wait; }
    void await_resume() const noexcept {}
};

// Resume after the frame ticks of the next frame.
inline WaitAwaiter nextFrame() {
    return {{WaitKind::NextFrame, 0}};
}
// Resume at the end of this frame, after drawing and the GUI passes.
inline WaitAwaiter endOfFrame() {
    return {{WaitKind::EndOfFrame, 0}};
}
// Resume once this many seconds of game time have passed (frozen while the time scale is 0).
inline WaitAwaiter seconds(double s) {
    return {{WaitKind::Seconds, s}};
}

}  // namespace engine
