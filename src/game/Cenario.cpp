// Track and scenery streaming of the run driver: two track pieces leapfrog along z and each
// placement scatters a batch of pooled scenery beside the line. Far from the start the whole
// world moves back by whole pieces, so the walk keeps its float precision.
#include <cmath>

#include "game/GameManager.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/random.h"

void GameManager::ConstruirPools() {
    const int nTemplates = static_cast<int>(objetosDeCenario.size());
    if (nTemplates > 0 && nRepeticaoObjetos * nTemplates < kMinObjetosDeCenario) {
        // The free-object search of a batch never ends with fewer objects: raise the copies.
        nRepeticaoObjetos = (kMinObjetosDeCenario + nTemplates - 1) / nTemplates;
        engine::Log::error("cenario: pool too small, using " + std::to_string(nRepeticaoObjetos) +
                           " copies of each scenery object");
    }
    engine::Engine& e = engine::Engine::current();
    engine::Object& raiz = e.createObject("Objetos de Cenario");
    maxObjetosDeCenario = nRepeticaoObjetos * nTemplates;
    poolObjCenario.assign(maxObjetosDeCenario, nullptr);
    int slot = 0;
    for (const engine::Template& modelo : objetosDeCenario) {
        for (int i = 0; i < nRepeticaoObjetos; ++i) {
            engine::Object& copia = e.instantiate(modelo);
            poolObjCenario[slot++] = &copia;
            copia.setParent(&raiz, true);
            copia.setActive(false);
        }
    }
    poolCenario[0] = &e.instantiate(cenario);
    posUltimoCenarioColocado = poolCenario[0]->position();
    ColocarObjetosDeCenario(posUltimoCenarioColocado);
    poolCenario[1] = &e.instantiate(cenario);
    poolCenario[1]->setActive(false);
}

void GameManager::ColocarCenario() {
    posUltimoCenarioColocado.z += kComprimentoDaPeca;
    indicePoolCenario = (indicePoolCenario + 1) % 2;
    engine::Object& peca = *poolCenario[indicePoolCenario];
    peca.setPosition(posUltimoCenarioColocado);
    peca.setActive(true);
    ColocarObjetosDeCenario(posUltimoCenarioColocado);
}

void GameManager::ColocarObjetosDeCenario(engine::Vector3 posOrigem) {
    if (maxObjetosDeCenario == 0) {
        return;
    }
    for (int i = 0; i < 4; ++i) {
        engine::Object& obj = *GetObjetoDeCenario();
        const int r = engine::Random::range(4, 10);
        const float x = (i % 2 == 0) ? static_cast<float>(-r) : static_cast<float>(r);
        const float z = posOrigem.z + 10.0f * static_cast<float>(i + 1);
        obj.setPosition({x, obj.position().y, z});
        obj.setActive(true);
    }
}

engine::Object* GameManager::GetObjetoDeCenario() {
    const float zJogador = playerStatus ? PosicaoDoJogador().z : 0.0f;
    for (engine::Object* obj : poolObjCenario) {
        if (obj->position().z < zJogador) {
            obj->setActive(false);
        }
    }
    engine::Object* obj = poolObjCenario[engine::Random::range(0, maxObjetosDeCenario)];
    while (obj->activeSelf()) {
        obj = poolObjCenario[engine::Random::range(0, maxObjetosDeCenario)];
    }
    return obj;
}

// The shift is a whole number of pieces, so the track's z stays a whole multiple of a piece, and
// it is within a piece of the walker's z, so his new z is exact.
void GameManager::ManterOrigemPerto() {
    const float z = PosicaoDoJogador().z;
    if (z < kLimiteDaOrigem) {
        return;
    }
    const float pecas = std::floor(z / kComprimentoDaPeca);
    engine::Engine::current().shiftOrigin({0, 0, pecas * kComprimentoDaPeca});
}

void GameManager::onOriginShift(engine::Vector3 by) {
    posUltimoCenarioColocado -= by;
}
