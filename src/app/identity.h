#pragma once
// The game's identity as the engine sees it, from the build's configuration values.
#include "platform/core/app_identity.h"

engine::AppIdentity GameIdentity();
