/*
 * Holds one process-wide identity, built on first use and replaced whole by the setter, without
 * locking.
 */
#include "platform/core/app_identity.h"

#include <utility>

namespace engine {

namespace {

AppIdentity& identity() {
    static AppIdentity s;
    return s;
}

}  // namespace

const AppIdentity& appIdentity() {
    return identity();
}

void setAppIdentity(AppIdentity value) {
    identity() = std::move(value);
}

}  // namespace engine
