#pragma once
// The advertising SDK: interstitial ads. On the desktop they are house ads, full-screen cards of
// our own for the maker's other games, with a close control.
//
// A load runs on a worker thread; its completion, like every notification of an ad, is handed to
// the main thread and runs there at the start of a frame. The main thread owns all state: the
// worker only waits out the loading time.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/math.h"

namespace engine {

struct AdRequest {};

struct AdError {
    std::string message;
};

class Interstitial {
public:
    using PaidHandler = std::function<void(int64_t value, const std::string& currency)>;
    using Handler = std::function<void()>;
    using ErrorHandler = std::function<void(const AdError& error)>;

    // True while the loaded ad has not been shown or destroyed.
    bool canShow() const;
    // Presents the ad. Then exactly one of: opened (with impression and paid) and later closed,
    // or failed to open.
    void show();
    // Releases the ad: its handlers are dropped and a card still up is taken down.
    void destroy();
    // A text form of where the ad came from, for the log.
    std::string responseInfo() const;

    // One handler per notification; each is called once per occurrence, on the main thread.
    void onPaid(PaidHandler handler);
    void onImpression(Handler handler);
    void onClicked(Handler handler);
    void onOpened(Handler handler);
    void onClosed(Handler handler);
    void onFailedToOpen(ErrorHandler handler);

    bool operator==(const Interstitial& other) const { return state_ == other.state_; }

    struct State;

private:
    friend class AdSdk;
    explicit Interstitial(std::shared_ptr<State> state) : state_(std::move(state)) {}
    std::shared_ptr<State> state_;
};

class AdSdk {
public:
    using LoadCompletion =
        std::function<void(std::optional<Interstitial> ad, std::optional<AdError> error)>;

    static constexpr double kDefaultLoadDelay = 0.3;

    // The completion runs on the main thread; nothing else depends on it.
    static void initialize(std::function<void()> completion);
    // Loads an interstitial for an ad unit. The completion receives an ad and no error, or an
    // error and no ad, on the main thread, once the loading time has passed on the engine's
    // unscaled clock.
    static void loadInterstitial(const std::string& adUnitId, const AdRequest& request,
                                 LoadCompletion completion);

    // --no-ads: every load fails.
    static void setDisabled(bool disabled);
    static void setLoadDelay(double seconds);

    // A card is drawn over the game.
    static bool isShowing();
    // The card's close control in screen pixels, for scripts that close the card.
    static Rect closeButtonRect();

    // Waits for every worker and forgets all loads and settings (tests, process end).
    static void reset();

private:
    friend class AdCard;
    friend class Interstitial;
    // Notifications are raised through here so each reaches its handler on the main thread.
    static void notifyClosed(const std::shared_ptr<Interstitial::State>& state);
    static void notifyClicked(const std::shared_ptr<Interstitial::State>& state);
    static void cardGone(const Interstitial::State* state);
    // Runs a load's completion once its time has come; until then looks again next frame.
    static void deliverWhenDue(uint64_t loadId);
};

}  // namespace engine
