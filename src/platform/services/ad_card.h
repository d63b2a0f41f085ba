#pragma once
// The full-screen card of a shown house ad, drawn over the game until its close control or the
// back key closes it. A click elsewhere on the card opens the maker's page of games. The card
// takes every press while it is up, so nothing underneath is clicked.
#include <memory>

#include "platform/core/component.h"
#include "platform/services/ads_sdk.h"

namespace engine {

class AdCard : public Component {
public:
    explicit AdCard(std::shared_ptr<Interstitial::State> ad) : ad_(std::move(ad)) {}

    void onFrame() override;
    void onGui() override;
    void onDestroy() override;

private:
    std::shared_ptr<Interstitial::State> ad_;
    bool closing_ = false;

    void close();
};

}  // namespace engine
