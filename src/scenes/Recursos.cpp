/*
 * Builds the sounds, the GUI skin and the meshes when each is first asked for, and hands out the
 * same ones afterwards. Each set sits in a function-local static, so the first caller waits for
 * the work and concurrent first calls still build it once.
 */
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

namespace {

MalhaCompartilhada Compartilhar(engine::Mesh malha) {
    return std::make_shared<const engine::Mesh>(std::move(malha));
}

}  // namespace

const ArteDoJogo& Arte() {
    // Filled as a local first, so the static can be const.
    static const ArteDoJogo arte = [] {
        ArteDoJogo a;
        a.linha = Compartilhar(MalhaDaLinha());
        // A variant's number is also its index in the vector.
        for (int i = 0; i < kVariantesDeNuvem; ++i) {
            a.nuvens.push_back(Compartilhar(MalhaDaNuvem(i)));
        }
        for (int i = 0; i < kVariantesDeBalao; ++i) {
            a.baloes.push_back(Compartilhar(MalhaDoBalao(i)));
        }
        a.ilha = Compartilhar(MalhaDaIlha());
        a.arvore = Compartilhar(MalhaDaArvore());
        a.bandeira = Compartilhar(MalhaDaBandeira());
        a.passaro = Compartilhar(MalhaDoPassaro());
        a.pipa = Compartilhar(MalhaDaPipa());
        a.dirigivel = Compartilhar(MalhaDoDirigivel());
        a.abutre = CriarPecasDoAbutre();
        // Order matters: index 0 is built with false, index 1 with true.
        a.fita = {Compartilhar(MalhaDaFita(false)), Compartilhar(MalhaDaFita(true))};
        a.personagem = CriarPecasDoPersonagem();
        return a;
    }();
    return arte;
}
