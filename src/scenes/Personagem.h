#pragma once
// The character: a tightrope walker about 1.8 units tall holding a long balancing pole, built as
// a hierarchy of joint objects under the character's root object, and his animation clips.
//
// Frame of the root: feet rest on its origin, +y is up, he walks towards +z, his left (E,
// esquerdo) is -x and his right (D, direito) is +x.
//
// Upper body, for the vulture-hit trigger: the joint "tronco" (spine and chest) sits on the hips
// ("quadril") 1.05 above the root's origin; its segment runs 0.5 up its own +y, so upright the
// top of the chest is at 1.55 and the head ("cabeca", on top of the chest) reaches 1.80. A
// collider on "tronco" follows the lean. At the full lean (lean clip weight 5, the balance at
// its limit of 50) the hips roll 10 degrees and the spine 35 more:
//   top of the chest: 0.37 to the side of the lean, 1.40 above the feet;
//   top of the head:  0.56 to the side of the lean, 1.56 above the feet.
// Half the weight gives about 0.20 and 0.31. The stances shift the hips over the standing foot
// by 0.07 and walking sways them by 0.02, so upright the chest top stays within 0.07 of the
// line and at full lean it is 0.30 to 0.44 to the side. With the root at (0, 3.33, 0.177) the
// chest spans y 4.38 to 4.88 upright (4.73 at its top at full lean) and the head top is at 5.13.
#include <array>
#include <string_view>

#include "platform/core/math.h"

namespace engine {
class Animation;
class Object;
}  // namespace engine

// One joint of the skeleton and the rough body part the art draws on it.
struct Articulacao {
    std::string_view nome;
    // Parent joint; empty for a joint hung straight on the root.
    std::string_view pai;
    // Rest pose relative to the parent (rotation as Euler angles in degrees).
    engine::Vector3 posicao;
    engine::Vector3 rotacao;
    // The body part as a box in the joint's own frame: its centre and its size (the long side is
    // the segment's length, the others its thickness).
    engine::Vector3 centroDaPeca;
    engine::Vector3 tamanhoDaPeca;
};

// Parents come before their children. The rest pose stands upright on both feet with the
// forearms forward holding the pole across the body at chest height.
inline constexpr std::array<Articulacao, 16> ESQUELETO_DO_PERSONAGEM{{
    {"quadril", "", {0, 0.95f, 0}, {0, 0, 0}, {0, 0.04f, 0}, {0.30f, 0.18f, 0.20f}},
    {"tronco", "quadril", {0, 0.10f, 0}, {0, 0, 0}, {0, 0.24f, 0}, {0.34f, 0.48f, 0.20f}},
    {"cabeca", "tronco", {0, 0.50f, 0}, {0, 0, 0}, {0, 0.13f, 0.01f}, {0.20f, 0.25f, 0.22f}},
    {"ombro.E", "tronco", {-0.06f, 0.43f, 0}, {0, 0, 0}, {-0.07f, 0, 0}, {0.14f, 0.08f, 0.10f}},
    {"braco.E", "ombro.E", {-0.14f, 0, 0}, {-25, 0, 0}, {0, -0.14f, 0}, {0.09f, 0.28f, 0.09f}},
    {"antebraco.E", "braco.E", {0, -0.28f, 0}, {-65, 0, 0}, {0, -0.13f, 0}, {0.08f, 0.26f, 0.08f}},
    {"ombro.D", "tronco", {0.06f, 0.43f, 0}, {0, 0, 0}, {0.07f, 0, 0}, {0.14f, 0.08f, 0.10f}},
    {"braco.D", "ombro.D", {0.14f, 0, 0}, {-25, 0, 0}, {0, -0.14f, 0}, {0.09f, 0.28f, 0.09f}},
    {"antebraco.D", "braco.D", {0, -0.28f, 0}, {-65, 0, 0}, {0, -0.13f, 0}, {0.08f, 0.26f, 0.08f}},
    {"vara", "tronco", {0, 0.18f, 0.37f}, {0, 0, 0}, {0, 0, 0}, {3.2f, 0.035f, 0.035f}},
    {"coxa.E", "quadril", {-0.09f, 0, 0}, {0, 0, 0}, {0, -0.23f, 0}, {0.14f, 0.46f, 0.14f}},
    {"canela.E", "coxa.E", {0, -0.46f, 0}, {0, 0, 0}, {0, -0.21f, 0}, {0.11f, 0.42f, 0.11f}},
    {"pe.E", "canela.E", {0, -0.42f, 0}, {0, 0, 0}, {0, -0.035f, 0.06f}, {0.10f, 0.07f, 0.26f}},
    {"coxa.D", "quadril", {0.09f, 0, 0}, {0, 0, 0}, {0, -0.23f, 0}, {0.14f, 0.46f, 0.14f}},
    {"canela.D", "coxa.D", {0, -0.46f, 0}, {0, 0, 0}, {0, -0.21f, 0}, {0.11f, 0.42f, 0.11f}},
    {"pe.D", "canela.D", {0, -0.42f, 0}, {0, 0, 0}, {0, -0.035f, 0.06f}, {0.10f, 0.07f, 0.26f}},
}};

// The character's clips, each in assets/anim/<name>.clip.
inline constexpr std::array<std::string_view, 7> CLIPES_DO_PERSONAGEM{
    "andando",
    "standing_pe_esquerdo",
    "standing_pe_direito",
    "equilibrando_corpo_a_esquerda",
    "equilibrando_corpo_a_direita",
    "caindo",
    "idle",
};

// Creates the joint objects under the root, adds the clip player to the root with every clip
// that loads (a clip that fails to load is logged and left out) and starts "idle", the pose of
// the main menu.
engine::Animation& CriarEsqueleto(engine::Object& raiz);
