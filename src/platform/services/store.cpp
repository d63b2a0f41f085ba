/*
 * Answers which store the build targets: a process-wide override while it holds text, otherwise
 * the store in appIdentity(), read at each call.
 */
#include "platform/services/store.h"

#include "platform/core/app_identity.h"
#include "platform/core/statics.h"

namespace engine {

namespace {

std::string s_target;

const StaticReset s_resetTarget([] { s_target.clear(); });

}  // namespace

std::string Store::target() {
    return s_target.empty() ? appIdentity().store : s_target;
}

void Store::setTarget(std::string store) {
    s_target = std::move(store);
}

}  // namespace engine
