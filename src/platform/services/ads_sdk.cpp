/*
 * Keeps pending loads in one process-wide list and looks at each once a frame, through a callback
 * that posts itself again until the load is due. The completion then gets an error or an
 * Interstitial, a handle on shared state. Showing that ad creates a card object and takes the
 * single showing slot, which the card gives back when it is destroyed. Events of an ad go through
 * notify(), which defers them to a later frame and drops them once the ad is destroyed.
 */
#include "platform/services/ads_sdk.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/statics.h"
#include "platform/services/ad_card.h"

namespace engine {

// Held jointly by the copies of an Interstitial, its card and its queued notifications, so it
// lives until the last of them is gone. An ad shows once: shown is never set back.
struct Interstitial::State {
    std::string adUnitId;
    bool shown = false;
    bool destroyed = false;
    PaidHandler paid;
    Handler impression;
    Handler clicked;
    Handler opened;
    Handler closed;
    ErrorHandler failedToOpen;
    Ref<Object> card;
};

namespace {

using StatePtr = std::shared_ptr<Interstitial::State>;

// What the worker of one load may touch: a wake-up for an early end, nothing else.
struct Wakeup {
    std::mutex mutex;
    std::condition_variable signal;
    // Guarded by mutex. The worker waits on this flag, so a spurious wake-up does not end the wait
    // and a cancel made before the wait begins is not missed.
    bool cancelled = false;
};

struct Load {
    // Posted callbacks carry this id rather than a pointer, since a reset may remove the load
    // before they run.
    uint64_t id = 0;
    std::string adUnitId;
    bool fails = false;
    double due = 0;
    AdSdk::LoadCompletion completion;
    std::shared_ptr<Wakeup> wakeup;
    std::thread worker;

    void wakeWorker() {
        {
            const std::lock_guard lock(wakeup->mutex);
            wakeup->cancelled = true;
        }
        wakeup->signal.notify_all();
    }
    // Must run before a load with a running worker is erased: destroying a joinable std::thread
    // terminates the process. Where no thread was started, there is nothing to join.
    void stopWorker() {
        wakeWorker();
        if (worker.joinable()) {
            worker.join();
        }
    }
};

struct Sdk {
    std::list<Load> loads;
    uint64_t nextId = 1;
    bool disabled = false;
    double delay = AdSdk::kDefaultLoadDelay;
    // Identifies the ad whose card is up; it is compared and never dereferenced, so it need not
    // own the state.
    const Interstitial::State* showing = nullptr;

    ~Sdk() { stopWorkers(); }

    void stopWorkers() {
        // Waking all workers before joining the first lets them finish side by side.
        for (Load& load : loads) {
            load.wakeWorker();
        }
        for (Load& load : loads) {
            load.stopWorker();
        }
        loads.clear();
    }
};

Sdk& sdk() {
    static Sdk s;
    return s;
}

const StaticReset resetAds([] { AdSdk::reset(); });

// Runs a notification's handler on the main thread at the next frame start, unless the ad has
// been destroyed by then. The handler is copied out first: it may destroy its own ad.
template <class Pick, class... Args>
void notify(const StatePtr& state, Pick pick, Args... args) {
    if (!Engine::exists()) {
        return;
    }
    Engine::current().post([state, pick, args...] {
        if (state->destroyed) {
            return;
        }
        // Picked when the callback runs, not when it was posted, so a handler registered right
        // after show() is still called.
        const auto handler = pick(*state);
        if (handler) {
            handler(args...);
        }
    });
}

}  // namespace

// --- Interstitial

bool Interstitial::canShow() const {
    return state_ && !state_->destroyed && !state_->shown;
}

void Interstitial::show() {
    if (!state_ || state_->destroyed) {
        return;
    }
    Sdk& s = sdk();
    if (state_->shown || s.showing || !Engine::exists()) {
        // The ad's own state is tested first: a second show() while its card is up reports
        // "already been shown", not "Another ad is showing".
        const char* why = state_->shown ? "The ad has already been shown"
                          : s.showing   ? "Another ad is showing"
                                        : "No screen to show the ad on";
        notify(
            state_, [](const State& st) { return st.failedToOpen; }, AdError{why});
        return;
    }
    state_->shown = true;
    Object& card = Engine::current().createObject("AdCard");
    card.keepAcrossScenes();
    card.addComponent<AdCard>(state_);
    state_->card = &card;
    s.showing = state_.get();
    notify(state_, [](const State& st) { return st.opened; });
    notify(state_, [](const State& st) { return st.impression; });
    // A house ad earns nothing; the notification still comes, as with any shown ad.
    notify(
        state_, [](const State& st) { return st.paid; }, int64_t{0}, std::string("USD"));
}

void Interstitial::destroy() {
    if (!state_ || state_->destroyed) {
        return;
    }
    // Set before the card goes down, so notifications already queued find it and return.
    state_->destroyed = true;
    // Dropping the handlers also frees what they captured; a handler holding a copy of its own ad
    // would otherwise keep the state alive in a cycle.
    state_->paid = nullptr;
    state_->impression = nullptr;
    state_->clicked = nullptr;
    state_->opened = nullptr;
    state_->closed = nullptr;
    state_->failedToOpen = nullptr;
    // This bypasses AdCard::close(), so no closed notification is raised; the card's onDestroy()
    // still frees the showing slot.
    if (Object* card = state_->card.get()) {
        card->destroy();
    }
}

std::string Interstitial::responseInfo() const {
    if (!state_) {
        return "";
    }
    return "{ adapter: house, adUnitId: " + state_->adUnitId + ", creative: more-games }";
}

void Interstitial::onPaid(PaidHandler handler) {
    state_->paid = std::move(handler);
}
void Interstitial::onImpression(Handler handler) {
    state_->impression = std::move(handler);
}
void Interstitial::onClicked(Handler handler) {
    state_->clicked = std::move(handler);
}
void Interstitial::onOpened(Handler handler) {
    state_->opened = std::move(handler);
}
void Interstitial::onClosed(Handler handler) {
    state_->closed = std::move(handler);
}
void Interstitial::onFailedToOpen(ErrorHandler handler) {
    state_->failedToOpen = std::move(handler);
}

// --- AdSdk

void AdSdk::initialize(std::function<void()> completion) {
    if (!completion) {
        return;
    }
    // Without an engine there is no frame to defer to, so the completion runs inside this call.
    if (Engine::exists()) {
        Engine::current().post(std::move(completion));
    } else {
        completion();
    }
}

void AdSdk::loadInterstitial(const std::string& adUnitId, const AdRequest& /*request*/,
                             LoadCompletion completion) {
    if (!Engine::exists()) {
        Log::error("ads: no engine runs, the load of " + adUnitId + " is refused");
        if (completion) {
            completion(std::nullopt, AdError{"Internal error: no engine"});
        }
        return;
    }
    Sdk& s = sdk();
    Load& load = s.loads.emplace_back();
    load.id = s.nextId++;
    load.adUnitId = adUnitId;
    // Fixed at the time of the request, like the delay: later changes to either setting leave
    // pending loads alone.
    load.fails = s.disabled;
    // Asked for at 10.0 with the default delay of 0.3, a load is due at 10.3; a frame at 10.29
    // posts the check again.
    load.due = Engine::current().unscaledTime() + s.delay;
    load.completion = std::move(completion);
    load.wakeup = std::make_shared<Wakeup>();
#ifndef __EMSCRIPTEN__
    // The browser build has no worker threads: there the due time alone paces the delivery.
    load.worker =
        std::thread([wakeup = load.wakeup, wait = std::chrono::duration<double>(s.delay)] {
            std::unique_lock lock(wakeup->mutex);
            wakeup->signal.wait_for(lock, wait, [&] { return wakeup->cancelled; });
        });
#endif
    Engine::current().post([id = load.id] { deliverWhenDue(id); });
}

void AdSdk::deliverWhenDue(uint64_t id) {
    Sdk& s = sdk();
    const auto it = std::find_if(s.loads.begin(), s.loads.end(),
                                 [id](const Load& load) { return load.id == id; });
    // A reset has dropped the load since this check was posted; its completion is never called.
    if (it == s.loads.end()) {
        return;
    }
    if (Engine::current().unscaledTime() < it->due) {
        Engine::current().post([id] { deliverWhenDue(id); });
        return;
    }
    // Delivery keeps to the engine's clock: a headless run, whose clock outpaces the wall, does not
    // wait for the worker to sleep out the loading time.
    it->stopWorker();
    // Everything needed is taken out and the load erased before the completion runs, because the
    // completion may start another load or reset the list.
    const LoadCompletion completion = std::move(it->completion);
    const std::string adUnitId = it->adUnitId;
    const bool fails = it->fails;
    s.loads.erase(it);
    if (!completion) {
        return;
    }
    // Turned-off ads take precedence over an empty id. Both errors arrive only after the loading
    // time, like a success.
    if (fails) {
        completion(std::nullopt, AdError{"No fill: ads are turned off"});
    } else if (adUnitId.empty()) {
        completion(std::nullopt, AdError{"Invalid request: no ad unit id"});
    } else {
        auto state = std::make_shared<Interstitial::State>();
        state->adUnitId = adUnitId;
        completion(Interstitial(state), std::nullopt);
    }
}

void AdSdk::setDisabled(bool disabled) {
    sdk().disabled = disabled;
}

void AdSdk::setLoadDelay(double seconds) {
    // A negative delay counts as zero; the load is then still delivered through a posted callback,
    // not within the request.
    sdk().delay = std::max(0.0, seconds);
}

bool AdSdk::isShowing() {
    return sdk().showing != nullptr;
}

// The card draws its control from this same rectangle, so scripts and card agree. At 1280 by 720
// the size is 72 and the margin 18, giving x 1190 and y 18; at 400 by 300 the minimum of 44
// applies, with a margin of 11.
Rect AdSdk::closeButtonRect() {
    const float width = Engine::exists() ? float(Engine::current().screenWidth()) : 1280.0f;
    const float height = Engine::exists() ? float(Engine::current().screenHeight()) : 720.0f;
    const float size = std::max(44.0f, std::min(width, height) * 0.1f);
    const float margin = size * 0.25f;
    return {width - margin - size, margin, size, size};
}

// nextId is left running, so a check posted before the reset cannot match a load made after it.
void AdSdk::reset() {
    Sdk& s = sdk();
    s.stopWorkers();
    s.disabled = false;
    s.delay = kDefaultLoadDelay;
    s.showing = nullptr;
}

void AdSdk::notifyClosed(const StatePtr& state) {
    notify(state, [](const Interstitial::State& st) { return st.closed; });
}

void AdSdk::notifyClicked(const StatePtr& state) {
    notify(state, [](const Interstitial::State& st) { return st.clicked; });
}

void AdSdk::cardGone(const Interstitial::State* state) {
    Sdk& s = sdk();
    // A card that goes late, after a reset and a newer show(), must not free the newer ad's slot.
    if (s.showing == state) {
        s.showing = nullptr;
    }
}

}  // namespace engine
