/*
 * Builds the parts of a run in steps that a test calls in order: CriarJogador, CriarGameManager,
 * Iniciar, then frames fed with Input. The steps share the pointers held by the fixture, and the
 * run driver takes over the status and fade pointers when it is created. The templates are plain
 * descriptions from which the driver makes its objects.
 */
#pragma once
// A small game scene for the run's tests: the character on his line, the run driver with its fade
// overlay, scenery templates and the vulture template.
#include "game/Abutre.h"
#include "game/GameManager.h"
#include "game/ObjetoDeCenario.h"
#include "platform/core/retained_ui.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "player/PlayerController.h"
#include "player/PlayerStatus.h"
#include "support/engine_test.h"

// Free of the test framework, so one test can create several of these in turn; RunFixture below
// joins it to a test case.
class CenaDeCorrida : public EngineHarness {
public:
    // These point to objects and components that live in the engine and are null until the
    // matching Criar method has run.
    engine::Object* jogador = nullptr;
    PlayerStatus* status = nullptr;
    PlayerController* controle = nullptr;
    engine::RigidBody* corpo = nullptr;
    engine::CanvasGroup* fade = nullptr;
    GameManager* gm = nullptr;

    CenaDeCorrida() { engine.setPhysics(std::make_unique<engine::PhysicsWorld>()); }

    // The character at the start of the line, his components disabled until "Inicializar".
    void CriarJogador(engine::Vector3 pos = GameManager::kPosicaoDeLargada) {
        jogador = &engine.createObject("Jogador");
        jogador->setPosition(pos);
        corpo = &jogador->addComponent<engine::RigidBody>();
        corpo->setUseGravity(false);
        // With rotation and two axes frozen and gravity off, the body can move along Z alone.
        corpo->setConstraints(engine::RigidBody::FreezeRotation |
                              engine::RigidBody::FreezePositionX |
                              engine::RigidBody::FreezePositionY);
        status = &jogador->addComponent<PlayerStatus>();
        controle = &jogador->addComponent<PlayerController>();
        controle->playerStatus = status;
        controle->velocidade = 75;
    }

    static engine::Template Cenario() {
        return {"Cenario", {0, 0, 0}, engine::identityRotation(), nullptr};
    }

    static engine::Template Nuvem(int i) {
        return {"Nuvem" + std::to_string(i), {0, 2, 0}, engine::identityRotation(), nullptr};
    }

    // The underscore keeps the name apart from the class Abutre, which a method of the same name
    // would hide in addComponent below.
    static engine::Template Abutre_() {
        return {"Abutre", {0, 0, 0}, engine::identityRotation(), [](engine::Object& o) {
                    o.setTag("Inimigo");
                    o.addComponent<Abutre>();
                    auto& c = o.addComponent<engine::SphereCollider>();
                    c.setRadius(0.4f);
                }};
    }

    // The run driver, built and created like the scene does it.
    void CriarGameManager(int nTemplates = 4, int nRepeticao = 2) {
        engine::Object& overlay = engine.createObject("Fade");
        fade = &overlay.addComponent<engine::CanvasGroup>();
        overlay.setActive(false);
        engine.beginBatch();
        engine::Object& o = engine.createObject("GameManager");
        gm = &o.addComponent<GameManager>();
        gm->fadeCanvasGroup = fade;
        gm->playerStatus = status;
        gm->nomeDoNivel = "Nuvem";
        gm->cenario = Cenario();
        for (int i = 0; i < nTemplates; ++i) {
            gm->objetosDeCenario.push_back(Nuvem(i));
        }
        gm->nRepeticaoObjetos = nRepeticao;
        gm->modeloInimigo = Abutre_();
        engine.endBatch();
    }

    // Needs CriarGameManager first, since gm is null until then.
    void Iniciar() {
        gm->Iniciar();
        gm->setEnabled(true);
    }

    // Sets a number of touches without any positions or events, and a tilt along the x axis alone.
    static engine::FrameInput Input(int toques, float inclinacao = 0) {
        engine::FrameInput in;
        in.touchCount = toques;
        in.acceleration = {inclinacao, 0, 0};
        return in;
    }
};

class RunFixture : public ::testing::Test, public CenaDeCorrida {};
