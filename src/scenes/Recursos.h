#pragma once
// Assets shared by every load of the scenes: made once per process, never changed.
#include <array>
#include <memory>

#include "platform/gui/skin.h"
#include "scenes/Arte.h"
#include "scenes/sons.h"

const Sons& SonsDoJogo();
std::shared_ptr<const engine::Skin> SkinDoJogo();

// The meshes of the world, each shared by every object that shows it.
struct ArteDoJogo {
    MalhaCompartilhada linha;
    std::vector<MalhaCompartilhada> nuvens;
    std::vector<MalhaCompartilhada> baloes;
    MalhaCompartilhada ilha;
    MalhaCompartilhada arvore;
    MalhaCompartilhada bandeira;
    MalhaCompartilhada passaro;
    MalhaCompartilhada pipa;
    MalhaCompartilhada dirigivel;
    PecasDoAbutre abutre;
    std::array<MalhaCompartilhada, 2> fita;  // tied on, tip
    std::vector<PecaDoPersonagem> personagem;
};
const ArteDoJogo& Arte();
