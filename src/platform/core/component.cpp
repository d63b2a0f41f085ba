/*
 * Keeps a component's state flags in step and passes its destroys, tasks and listener changes on
 * to the engine. Several conditions decide whether it is in effect; refreshEffective weighs them
 * together and calls a moment only when the outcome changes.
 */
#include "platform/core/component.h"

#include "platform/core/engine.h"
#include "platform/core/object.h"

namespace engine {

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    refreshEffective();
}

void Component::refreshEffective() {
    const bool shouldBe = created_ && enabled_ && !destroyRequested_ && liveness_->alive &&
                          object_->activeInHierarchy();
    if (shouldBe == effective_) {
        return;
    }
    // Stored before the callback, so a setEnabled call inside onEnable or onDisable compares
    // against the new state.
    effective_ = shouldBe;
    if (shouldBe) {
        if (!started_) {
            object_->engine().noteStartDue();
        }
        onEnable();
    } else {
        onDisable();
    }
}

void Component::unheard(unsigned char moment) {
    unheard_ |= moment;
    object_->engine().noteListenersChanged();
}

void Component::destroy() {
    object_->engine().requestDestroy(*this);
}

void Component::startTask(Task task) {
    if (task.done() || isDestroyed() || !object_->activeInHierarchy()) {
        return;  // a finished task needs no resuming; an inactive object runs no tasks
    }
    // release() gives up the coroutine; from here on the engine destroys it.
    object_->engine().registerTask(*this, task.release());
}

void Component::onMessage(std::string name, std::function<void()> handler) {
    messages_.emplace_back(std::move(name), std::move(handler));
}

}  // namespace engine
