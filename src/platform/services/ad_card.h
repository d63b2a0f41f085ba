#pragma once
// The full-screen card of a shown house ad, drawn over the game until its close control or the
// back key closes it. A click elsewhere on the card opens the maker's page of games.
#include <memory>

#include "platform/core/component.h"
#include "platform/services/ads_sdk.h"

namespace engine {

class AdCard : public Component {
public:
    explicit AdCard(std::shared_ptr<Interstitial::State> ad) : ad_(std::move(ad)) {}

    void onFrame() override;
    void onDestroy() override;

private:
    std::shared_ptr<Interstitial::State> ad_;
    bool pressedOnClose_ = false;
    bool pressedOnCard_ = false;
    bool closing_ = false;

    void close();
};

}  // namespace engine
