#include "platform/services/store.h"

#include "platform/core/statics.h"
#include "zembra/config.h"

namespace engine {

namespace {

std::string s_target;

const StaticReset s_resetTarget([] { s_target.clear(); });

}  // namespace

std::string Store::target() {
    return s_target.empty() ? std::string(config::kStore) : s_target;
}

void Store::setTarget(std::string store) {
    s_target = std::move(store);
}

}  // namespace engine
