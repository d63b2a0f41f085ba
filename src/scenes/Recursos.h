#pragma once
// Assets shared by every load of the scenes: made once per process, never changed.
#include <memory>

#include "platform/gui/skin.h"
#include "scenes/sons.h"

const Sons& SonsDoJogo();
std::shared_ptr<const engine::Skin> SkinDoJogo();
