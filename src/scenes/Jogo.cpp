// The game scene: the main menu and options, the run driver with its track, scenery and
// vulture, the character with his components, the camera, and the audio utilities.
//
// Sizes of the vulture's hit, in scene units. The character's root stands at height 3.33 on the
// line; his figure hangs 1.05 below it, so his feet are on the line at 2.28 and the vulture,
// which always flies at 3.5 and 1.5 to one side, passes at the height of his chest. The vulture's
// box covers its spread wings: 2.2 wide, so its inner edge is 0.4 from the line. The character's
// trigger is a sphere of radius 0.22 on his upper body, 0.4 above the spine joint (1.45 above his
// feet): upright, swaying on one foot, it reaches at most 0.29 from the line and the vulture
// misses; a full lean (balance 50) carries it 0.3 sideways, so a lean of about 30 or more towards
// the vulture's side puts it into the wings.
#include "game/Abutre.h"
#include "game/GameManager.h"
#include "game/ObjetoDeCenario.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/retained_ui.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/render/environment.h"
#include "platform/render/mesh_renderer.h"
#include "player/AnimacoesJogador.h"
#include "player/CameraController.h"
#include "player/PlayerController.h"
#include "player/PlayerStatus.h"
#include "scenes/AlertaDoAbutre.h"
#include "scenes/Cenas.h"
#include "scenes/FitasDaVara.h"
#include "scenes/Personagem.h"
#include "scenes/Recursos.h"
#include "scenes/Sonoplastia.h"
#include "scenes/VentoVisivel.h"
#include "screens/Aviso.h"
#include "screens/AvisoDeConquista.h"
#include "screens/HUD.h"
#include "screens/MarcaDoRecorde.h"
#include "screens/MenuOpcoes.h"
#include "screens/MenuPrincipal.h"
#include "screens/TelaDePontos.h"
#include "screens/Utilidades.h"

namespace {

constexpr engine::Vector3 kPosicaoDoJogador = GameManager::kPosicaoDeLargada;
constexpr float kAlturaDaFigura = -1.05f;
constexpr float kAlturaDaLinha = kPosicaoDoJogador.y + kAlturaDaFigura;

struct Jogador {
    engine::Object* objeto;
    PlayerStatus* status;
    engine::Animation* animacao;
    FitasDaVara* fitas;
};

constexpr float ComprimentoDaVara() {
    for (const Articulacao& a : ESQUELETO_DO_PERSONAGEM) {
        if (a.nome == "vara") {
            return a.tamanhoDaPeca.x;
        }
    }
    return 0;
}

Utilidades& CriarAudio(engine::Engine& e) {
    const Sons& sons = SonsDoJogo();
    engine::Object& o = e.createObject("Audio");
    engine::AudioSource& musica = o.addComponent<engine::AudioSource>();
    musica.setClip(sons.trilhaSonora);
    musica.setLoop(true);
    musica.setPlayOnStart(true);
    // The mix's bed: under the wind, the steps and the vulture, which carry the run.
    musica.setVolume(0.45f);
    engine::AudioSource& efeitos = o.addComponent<engine::AudioSource>();
    Utilidades& u = o.addComponent<Utilidades>();
    u.somClickBotao = sons.clickBotao;
    u.somPausa = sons.pausa;
    u.somDespausa = sons.despausa;
    u.somGameover = sons.gameover;
    u.somRecorde = sons.recorde;
    u.somConquista = sons.conquista;
    u.trilhaSonora = &musica;
    u.aSrc = &efeitos;
    return u;
}

engine::CanvasGroup& CriarFade(engine::Engine& e) {
    engine::Object& o = e.createObject("Fade");
    engine::CanvasGroup& fade = o.addComponent<engine::CanvasGroup>();
    fade.colour = {0, 0, 0, 1};
    fade.setAlpha(0);
    o.setActive(false);
    return fade;
}

Jogador CriarJogador(engine::Engine& e) {
    engine::Object& raiz = e.createObject("Jogador");
    raiz.setPosition(kPosicaoDoJogador);

    engine::RigidBody& corpo = raiz.addComponent<engine::RigidBody>();
    corpo.setMass(70);
    corpo.setUseGravity(false);
    corpo.setConstraints(engine::RigidBody::FreezeRotation | engine::RigidBody::FreezePositionX |
                         engine::RigidBody::FreezePositionY);
    engine::CapsuleCollider& volume = raiz.addComponent<engine::CapsuleCollider>();
    volume.setRadius(0.15f);
    volume.setHeight(1.6f);
    volume.setCenter({0, kAlturaDaFigura + 0.9f, 0});

    engine::Object& figura = e.createObject("Figura", &raiz);
    figura.setLocalPosition({0, kAlturaDaFigura, 0});
    engine::Animation& animacao = CriarEsqueleto(figura);
    VestirPersonagem(figura, Arte().personagem);
    engine::Object& tronco = *figura.findChild("tronco");
    engine::SphereCollider& alvo = tronco.addComponent<engine::SphereCollider>();
    alvo.setRadius(0.22f);
    alvo.setCenter({0, 0.4f, 0});
    alvo.setIsTrigger(true);
    FitasDaVara& fitas = PendurarFitas(*figura.findChild("vara"), ComprimentoDaVara(), Arte().fita);

    PlayerStatus& status = raiz.addComponent<PlayerStatus>();
    PlayerController& controle = raiz.addComponent<PlayerController>();
    controle.playerStatus = &status;
    // 0.02 s physics steps x 75 = 1.5 units per second: a careful walk.
    controle.velocidade = 75;
    AnimacoesJogador& animacoes = raiz.addComponent<AnimacoesJogador>();
    animacoes.animacao = &animacao;
    animacoes.playerStatus = &status;
    HUD& hud = raiz.addComponent<HUD>();
    hud.playerStatus = &status;
    return {&raiz, &status, &animacao, &fitas};
}

engine::Template Trilha() {
    return {"Cenario", {0, kAlturaDaLinha, 0}, engine::identityRotation(), [](engine::Object& o) {
                o.addComponent<engine::MeshRenderer>(Arte().linha);
            }};
}

// A kind of scenery: its look, and how it is turned, raised and moved each time it is placed.
engine::Template Cenario(std::string nome, float altura, const MalhaCompartilhada& malha,
                         const std::function<void(ObjetoDeCenario&)>& ajuste,
                         engine::Material material = engine::Material::Matte) {
    return {std::move(nome),
            {0, altura, 0},
            engine::identityRotation(),
            [malha, ajuste, material](engine::Object& o) {
                o.addComponent<engine::MeshRenderer>(malha, material);
                ajuste(o.addComponent<ObjetoDeCenario>());
            }};
}

void Nuvem(ObjetoDeCenario& c) {
    c.yRotRandom = c.yPosRandom = true;
}

void NuvemQueSobe(ObjetoDeCenario& c) {
    c.yRotRandom = c.yPosRandom = c.yPosAnimado = true;
    c.yPosVel = 0.08f;
}

void Balao(ObjetoDeCenario& c) {
    c.yPosAnimado = c.yPosVelRandom = true;
    c.yPosVel = 0.25f;
}

// An island shows at most one of its details: a tree, a flag or a bird.
void Ilha(ObjetoDeCenario& c) {
    c.yRotRandom = true;
    engine::Engine& e = engine::Engine::current();
    const ArteDoJogo& arte = Arte();
    for (const auto& [nome, malha] :
         {std::pair{"Arvore", arte.arvore}, std::pair{"Bandeira", arte.bandeira},
          std::pair{"Passaro", arte.passaro}}) {
        engine::Object& detalhe = e.createObject(nome, &c.object());
        detalhe.addComponent<engine::MeshRenderer>(malha);
        c.detalhes.push_back(&detalhe);
    }
}

void Pipa(ObjetoDeCenario& c) {
    c.yRotRandom = c.yPosRandom = true;
}

void Dirigivel(ObjetoDeCenario& c) {
    c.yRotRandom = c.yPosAnimado = true;
    c.yPosVel = -0.05f;
}

std::vector<engine::Template> ObjetosDeCenario() {
    const ArteDoJogo& arte = Arte();
    return {
        Cenario("Nuvem", 0, arte.nuvens[0], Nuvem, engine::Material::Soft),
        Cenario("Nuvem alta", 0, arte.nuvens[1], Nuvem, engine::Material::Soft),
        Cenario("Nuvem pequena", 0, arte.nuvens[2], NuvemQueSobe, engine::Material::Soft),
        Cenario("Balao", -4, arte.baloes[0], Balao, engine::Material::Glossy),
        Cenario("Balao listrado", -4, arte.baloes[1], Balao, engine::Material::Glossy),
        Cenario("Ilha", -3, arte.ilha, Ilha),
        Cenario("Pipa", 2, arte.pipa, Pipa),
        Cenario("Dirigivel", 6, arte.dirigivel, Dirigivel, engine::Material::Glossy),
    };
}

engine::Template Abutre_() {
    return {"Abutre", {0, 0, 0}, engine::identityRotation(), [](engine::Object& o) {
                o.setTag("Inimigo");
                MontarAbutre(o, Arte().abutre);
                o.addComponent<Abutre>();
                engine::BoxCollider& asas = o.addComponent<engine::BoxCollider>();
                asas.setSize({2.2f, 0.5f, 0.9f});
            }};
}

GameManager& CriarGameManager(engine::Engine& e, engine::CanvasGroup& fade, PlayerStatus& status) {
    engine::Object& o = e.createObject("GameManager");
    GameManager& gm = o.addComponent<GameManager>();
    gm.fadeCanvasGroup = &fade;
    gm.playerStatus = &status;
    gm.maxForcaDoVento = 100;
    gm.nomeDoNivel = "Nuvem";
    gm.cenario = Trilha();
    gm.objetosDeCenario = ObjetosDeCenario();
    gm.nRepeticaoObjetos = 2;
    gm.modeloInimigo = Abutre_();
    gm.intervaloEntreInimigos = 3;
    TelaDePontos::LigarAoFimDaCorrida(gm);
    return gm;
}

CameraController& CriarCamera(engine::Engine& e, engine::Object& jogador) {
    engine::Object& o = e.createObject("Camera");
    o.addComponent<engine::Camera>();
    // The play framing: behind the character, a little above his head, looking slightly down.
    o.setPosition({0, 4.5f, kPosicaoDoJogador.z - 5.6f});
    o.setEulerAngles({9, 0, 0});
    CameraController& controle = o.addComponent<CameraController>();
    controle.jogador = &jogador;
    // The menu framing: in front of him and to his right, looking back at him.
    controle.cameraMenuOffset = {-1.1f, 0.55f, 3.6f};
    controle.cameraMenuRot = {6, 165, 0};
    return controle;
}

// The island's flag, its pole 0.3 to the right of the line, where the best distance lies.
void CriarMarcaDoRecorde(engine::Engine& e, PlayerStatus& status) {
    engine::Object& marca = e.createObject("MarcaDoRecorde");
    MarcaDoRecorde& m = marca.addComponent<MarcaDoRecorde>();
    m.playerStatus = &status;
    m.inicio = {0.3f, kAlturaDaLinha, kPosicaoDoJogador.z};
    engine::Object& bandeira = e.createObject("Bandeira", &marca);
    // Turned so that its cloth flies sideways, facing the camera; the mesh's pole stands at
    // (-0.7, -0.45), which the turn carries to (-0.45, 0.7).
    bandeira.setLocalRotation(engine::quaternionFromEuler({0, 90, 0}));
    bandeira.setLocalPosition({0.45f, 0, -0.7f});
    bandeira.addComponent<engine::MeshRenderer>(Arte().bandeira);
}

}  // namespace

void CenaJogo(engine::Engine& e) {
    e.createObject("Ambiente").addComponent<engine::Environment>();
    CriarAudio(e);
    engine::CanvasGroup& fade = CriarFade(e);
    // Before the character, so that they are drawn under the overlay's distance.
    VentoVisivel& vento = e.createObject("Vento").addComponent<VentoVisivel>();
    AlertaDoAbutre& alerta = e.createObject("AlertaDoAbutre").addComponent<AlertaDoAbutre>();
    const Jogador jogador = CriarJogador(e);
    CameraController& camera = CriarCamera(e, *jogador.objeto);
    GameManager& gm = CriarGameManager(e, fade, *jogador.status);
    vento.gm = alerta.gm = jogador.fitas->gm = &gm;
    vento.camera = alerta.camera = camera.object().getComponent<engine::Camera>();
    CriarMarcaDoRecorde(e, *jogador.status);
    CriarSonoplastia(e, *jogador.status, *jogador.animacao, gm);

    engine::Object& menus = e.createObject("Menus");
    MenuOpcoes& opcoes = menus.addComponent<MenuOpcoes>();
    opcoes.setEnabled(false);
    MenuPrincipal& menu = menus.addComponent<MenuPrincipal>();
    menu.guiSkin = SkinDoJogo();
    menu.gm = &gm;
    menu.menuOpcoes = &opcoes;
    menu.personagem = jogador.objeto;
    menu.camController = &camera;
    menu.animacaoJogador = jogador.animacao;

    // Last, so that their notices are drawn over every screen.
    engine::Object& avisos = e.createObject("Aviso");
    avisos.addComponent<Aviso>();
    avisos.addComponent<AvisoDeConquista>();
}
