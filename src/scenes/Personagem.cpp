/*
 * Turns the skeleton table into a tree of joint objects and gives its root the animation player.
 * The table's order is checked at compile time, and CriarEsqueleto relies on it to build the tree
 * in a single walk, looking up each parent among the joints already made.
 */
#include "scenes/Personagem.h"

#include <map>
#include <string>

#include "platform/animation/animation.h"
#include "platform/animation/clip_file.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/core/paths.h"

namespace {

// Names are unique and each parent is the root or a joint listed earlier, so one pass builds
// the tree.
constexpr bool EsqueletoBemFormado() {
    for (size_t i = 0; i < ESQUELETO_DO_PERSONAGEM.size(); ++i) {
        bool encontrado = ESQUELETO_DO_PERSONAGEM[i].pai.empty();
        // Looking only at earlier entries also rejects a joint that names itself as parent, and
        // still meets every pair of names once.
        for (size_t j = 0; j < i; ++j) {
            encontrado =
                encontrado || ESQUELETO_DO_PERSONAGEM[j].nome == ESQUELETO_DO_PERSONAGEM[i].pai;
            if (ESQUELETO_DO_PERSONAGEM[j].nome == ESQUELETO_DO_PERSONAGEM[i].nome) {
                return false;
            }
        }
        if (!encontrado) {
            return false;
        }
    }
    return true;
}
static_assert(EsqueletoBemFormado(),
              "every joint needs a unique name and a parent listed before it");

}  // namespace

engine::Animation& CriarEsqueleto(engine::Object& raiz) {
    std::map<std::string_view, engine::Object*> criadas;
    for (const Articulacao& articulacao : ESQUELETO_DO_PERSONAGEM) {
        // The lookup throws on an unknown name, which the static_assert rules out: "antebraco.E"
        // finds "braco.E", made one step before.
        engine::Object* pai = articulacao.pai.empty() ? &raiz : criadas.at(articulacao.pai);
        engine::Object& junta = raiz.engine().createObject(std::string(articulacao.nome), pai);
        junta.setLocalPosition(articulacao.posicao);
        junta.setLocalRotation(engine::quaternionFromEuler(articulacao.rotacao));
        criadas[articulacao.nome] = &junta;
    }

    engine::Animation& animacao = raiz.addComponent<engine::Animation>();
    const std::filesystem::path pasta = engine::Paths::assets() / "anim";
    for (const std::string_view nome : CLIPES_DO_PERSONAGEM) {
        if (auto clipe = engine::loadClip(pasta / (std::string(nome) + ".clip"))) {
            animacao.addClip(std::string(nome), std::move(clipe));
        }
    }
    // The clip is missing here if its file did not load; then no clip is started.
    if (animacao.hasClip("idle")) {
        animacao.play("idle");
    }
    return animacao;
}
