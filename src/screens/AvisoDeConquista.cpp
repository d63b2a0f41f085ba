/*
 * Queues unlock notices and draws the front one as a banner. onCreate hooks the service's unlocks,
 * which go through Mostrar into s_fila; onGui calls Atual, which lets Avancar drop what has
 * expired before it turns the front entry into a name. The queue and its clock are static, so they
 * belong to no single component, and s_inicio has a meaning only while the queue holds an entry.
 */
#include "screens/AvisoDeConquista.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/statics.h"
#include "platform/gui/gui.h"
#include "screens/GUIRects.h"
#include "screens/Utilidades.h"
#include "social/ConquistasManager.h"
#include "text/Textos.h"

std::deque<engine::AchievementInfo> AvisoDeConquista::s_fila;
double AvisoDeConquista::s_inicio = 0;

namespace {

const engine::StaticReset resetStatics([] { AvisoDeConquista::Esconder(); });

double Agora() {
    return engine::Engine::current().unscaledTime();
}

// The catalogue's codes and the texts of their names.
constexpr std::array<std::pair<std::string_view, TextosEnum>, ConquistasManager::kTotalConquistas>
    kNomes{{
        {"achievement_brass_medal", TextosEnum::CQ_Latao},
        {"achievement_bronze_medal", TextosEnum::CQ_Bronze},
        {"achievement_silver_medal", TextosEnum::CQ_Prata},
        {"achievement_gold_medal", TextosEnum::CQ_Ouro},
        {"achievement_platinum_medal", TextosEnum::CQ_Platina},
        {"achievement_balancer", TextosEnum::CQ_Equilibrista},
        {"achievement_balancer_pro", TextosEnum::CQ_Equilibrista_pro},
        {"achievement_balancer_master", TextosEnum::CQ_Mestre},
        {"achievement_balancer_god", TextosEnum::CQ_Deus},
    }};

constexpr float kLarguraMaxima = 640;
constexpr float kAltura = 112;
constexpr float kMargem = 16;

}  // namespace

void AvisoDeConquista::Mostrar(const engine::AchievementInfo& conquista) {
    // Only an empty queue starts the clock; a notice added behind another must not restart the one
    // showing.
    if (s_fila.empty()) {
        s_inicio = Agora();
    }
    s_fila.push_back(conquista);
}

void AvisoDeConquista::Esconder() {
    s_fila.clear();
}

void AvisoDeConquista::Avancar() {
    while (!s_fila.empty() && Agora() - s_inicio >= kDuracao) {
        s_fila.pop_front();
        // Adding kDuracao, rather than reading the clock, keeps the notices back to back: with
        // three queued at 10.0 s and a call at 17.2 s, two are dropped and the third counts from
        // 17.0 s.
        s_inicio += kDuracao;
    }
}

std::optional<std::string> AvisoDeConquista::Atual() {
    Avancar();
    if (s_fila.empty()) {
        return std::nullopt;
    }
    return NomeNoIdioma(s_fila.front());
}

// The service names achievements in its own language; the game knows its catalogue's names in
// every language. An achievement the catalogue does not know keeps the service's name.
std::string AvisoDeConquista::NomeNoIdioma(const engine::AchievementInfo& conquista) {
    const ConquistasManager* manager = ConquistasManager::GetInstance();
    if (manager->listaConquistas) {
        // The name takes two lookups: the service's id finds the game's own entry, and that
        // entry's codigo finds the text in kNomes.
        for (const Conquista& c : *manager->listaConquistas) {
            if (c.GetCodigoDaPlataformaSocial() != conquista.id) {
                continue;
            }
            for (const auto& [codigo, texto] : kNomes) {
                if (codigo == c.codigo) {
                    return Textos::GetTexto(texto);
                }
            }
        }
    }
    return conquista.name;
}

void AvisoDeConquista::onCreate() {
    // The listener captures nothing and calls only static functions, so it does not depend on this
    // component staying alive.
    engine::setAchievementUnlockedListener([](const engine::AchievementInfo& conquista) {
        Mostrar(conquista);
        Utilidades::SomDeConquista();
    });
}

// At the top of the canvas, sliding down from above it as it comes in.
engine::Rect AvisoDeConquista::Faixa(double mostrado) {
    const GUIRects& r = GUIRects::GetInstance();
    const float largura = std::min(r.GetWidthFixo() - 2 * kMargem, kLarguraMaxima);
    const float k = static_cast<float>(std::clamp(mostrado / kEntrada, 0.0, 1.0));
    // The slide slows as it lands. At 0.15 s, k is 0.5 and descida 0.75, so y is 16 - 0.25 * 128 =
    // -16; at 0 s y is -112, which puts the banner's lower edge exactly at the canvas top.
    const float descida = 1 - (1 - k) * (1 - k);
    return {(r.GetWidthFixo() - largura) / 2, kMargem - (1 - descida) * (kAltura + kMargem),
            largura, kAltura};
}

void AvisoDeConquista::onGui() {
    const std::optional<std::string> nome = Atual();
    if (!nome) {
        return;
    }
    // Read after Atual, because Avancar may just have moved s_inicio on to the next notice.
    const double mostrado = Agora() - s_inicio;
    Utilidades::AbrirGUI(Utilidades::GetGUISkin(), GUIRects::GetInstance());
    Utilidades::SetAlfaDaCor(
        static_cast<float>(std::clamp((kDuracao - mostrado) / kDesvanecer, 0.0, 1.0)));
    const engine::Rect f = Faixa(mostrado);
    engine::Gui::label(f, "", "faixa_conquista");
    engine::Gui::label({f.x + 20, f.y + 19, 80, 74}, "", "icone_trofeu");
    const float texto = f.width - 136;
    Utilidades::Texto({f.x + 116, f.y + 12, texto, 44},
                      Textos::GetTexto(TextosEnum::Conquista_desbloqueada),
                      {"texto32esquerda_sombra", "texto32esquerdaDourado"});
    Utilidades::Texto({f.x + 116, f.y + 56, texto, 44}, *nome,
                      {"texto32esquerda_sombra", "texto32esquerda"});
}
