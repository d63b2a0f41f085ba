#pragma once
// A non-owning link to an object or component that knows when its target has been destroyed,
// as scene links do ("if the character is missing, do nothing").
#include <memory>

namespace engine {

// Shared by a target and every link to it; cleared when the target is destroyed.
struct Liveness {
    bool alive = true;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { *this = target; }
    Ref& operator=(T* target) {
        target_ = target;
        liveness_ = target ? target->liveness() : std::weak_ptr<Liveness>();
        watched_ = liveness_.lock().get();
        return *this;
    }

    // Links are followed on the game thread, where targets are destroyed, so a record that has
    // not expired can be read through a plain pointer: lock() would cost two atomic
    // read-modify-writes on every call.
    T* get() const { return !liveness_.expired() && watched_->alive ? target_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* target_ = nullptr;
    std::weak_ptr<Liveness> liveness_;
    const Liveness* watched_ = nullptr;
};

}  // namespace engine
