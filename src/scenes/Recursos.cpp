#include "scenes/Recursos.h"

#include "platform/core/paths.h"

const Sons& SonsDoJogo() {
    static const Sons sons = SintetizarSons();
    return sons;
}

std::shared_ptr<const engine::Skin> SkinDoJogo() {
    static const auto skin = std::make_shared<const engine::Skin>(
        engine::Skin::load(engine::Paths::assets() / "gui" / "skin.txt"));
    return skin;
}
