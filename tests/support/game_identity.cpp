// Test and benchmark binaries run with the game's identity, as the game does: its assets, its
// store build and its names.
#include "app/identity.h"

namespace {

const bool s_identidade = (engine::setAppIdentity(GameIdentity()), true);

}  // namespace
