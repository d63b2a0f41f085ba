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
        return *this;
    }

    T* get() const {
        const auto l = liveness_.lock();
        return l && l->alive ? target_ : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* target_ = nullptr;
    std::weak_ptr<Liveness> liveness_;
};

}  // namespace engine
