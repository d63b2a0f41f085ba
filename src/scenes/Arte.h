#pragma once
// The world's art, built in code in one low-poly style: flat-shaded facets, warm colours under
// a pastel sky. Every model stands in its object's own frame: +y up, +z the way it faces or
// flies, its origin where the scene places it.
//
// Scenery keeps within kRaioDoCenario of its origin across the ground, so a piece placed 4
// units beside the line never reaches the walker or his pole, whichever way it is turned.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/render/mesh.h"

namespace engine {
class Object;
}  // namespace engine

using MalhaCompartilhada = std::shared_ptr<const engine::Mesh>;

inline constexpr float kRaioDoCenario = 2.4f;
inline constexpr float kComprimentoDaLinha = 40;
inline constexpr int kVariantesDeNuvem = 3;
inline constexpr int kVariantesDeBalao = 3;

// The tightrope: a taut rope along +z from z = 0 to kComprimentoDaLinha, its top at y = 0 where
// the walker's feet rest, held at z = 0 by two posts on a small floating rock. Copies placed
// kComprimentoDaLinha apart join into one endless line.
engine::Mesh MalhaDaLinha();

// Puffy clouds with flat undersides; variant 2 is a small one.
engine::Mesh MalhaDaNuvem(int variante);
// A striped hot-air balloon with its basket hanging below the origin (the envelope's mouth).
engine::Mesh MalhaDoBalao(int variante);
// A floating island: grass on top at y = 0, rock hanging below. Its details sit on its top, in
// its frame, so each can be a child object at the island's origin.
engine::Mesh MalhaDaIlha();
engine::Mesh MalhaDaArvore();
engine::Mesh MalhaDaBandeira();
engine::Mesh MalhaDoPassaro();
// A diamond kite with a bowed tail, seen from either side.
engine::Mesh MalhaDaPipa();
// A blimp lying along z with fins, a band and a gondola.
engine::Mesh MalhaDoDirigivel();

// The vulture, head towards +z: the body on the vulture's own object, the head and each wing on
// a child whose origin is its joint, so the wings flap by turning their objects.
struct PecasDoAbutre {
    MalhaCompartilhada corpo;
    MalhaCompartilhada cabeca;
    MalhaCompartilhada asaEsquerda;  // spreads towards -x from its joint
    MalhaCompartilhada asaDireita;   // spreads towards +x
};
PecasDoAbutre CriarPecasDoAbutre();
// Where the parts join the body, in the vulture's frame.
inline constexpr engine::Vector3 kJuntaDaCabeca{0, 0.07f, 0.36f};
inline constexpr engine::Vector3 kJuntaDaAsaEsquerda{-0.16f, 0.06f, 0.04f};
inline constexpr engine::Vector3 kJuntaDaAsaDireita{0.16f, 0.06f, 0.04f};
// Gives a vulture object its look: the body on it, children "cabeca", "asa.E" and "asa.D", and
// the wing beat (AsasDoAbutre).
void MontarAbutre(engine::Object& abutre, const PecasDoAbutre& pecas);

// A segment of the ribbons on the ends of the walker's pole, hanging 0.2 down from its origin:
// the red one that is tied on, or the yellow tip that hangs from its end.
engine::Mesh MalhaDaFita(bool ponta);
inline constexpr float kComprimentoDaFita = 0.2f;

// The walker's body part for one joint of the skeleton (scenes/Personagem.h), shaped to the
// joint's box; an empty mesh for a name the skeleton does not have.
engine::Mesh MalhaDaPecaDoPersonagem(std::string_view articulacao);
struct PecaDoPersonagem {
    std::string_view articulacao;
    MalhaCompartilhada malha;
};
std::vector<PecaDoPersonagem> CriarPecasDoPersonagem();
// Puts each part on the joint object of its name under the figure's root.
void VestirPersonagem(engine::Object& figura, const std::vector<PecaDoPersonagem>& pecas);
