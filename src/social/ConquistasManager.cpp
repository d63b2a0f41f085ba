/*
 * Reads the achievement catalogue and reports to the social service which entries a run has
 * earned. The constructor loads the text, has Ler turn it into a full list or nothing, and passes
 * names and descriptions on to the local service. After that VerificarDesempenho goes through the
 * list for each run it is given. If the catalogue was missing or refused, pronto stays false and
 * runs are ignored.
 */
#include "social/ConquistasManager.h"

#include <string_view>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/services/culture.h"
#include "platform/services/social_service.h"
#include "platform/services/xml_reader.h"

std::unique_ptr<ConquistasManager> ConquistasManager::instance;
// The function given here drops the manager; a GetInstance call after that builds a new one, which
// reads the catalogue again.
const engine::StaticReset ConquistasManager::resetInstance([] { instance.reset(); });

namespace {

void Recusar(const std::string& motivo) {
    engine::Log::error("conquistas: catalogue refused, " + motivo);
}

// An unknown text does not refuse the catalogue: the entry keeps its place and counts towards the
// total, but no run can earn it, since VerificarDesempenho acts on the two known types only.
TipoConquista TipoDoTexto(const std::string& texto) {
    if (texto == "distancia") {
        return TipoConquista::DISTANCIA;
    }
    if (texto == "equilibrio") {
        return TipoConquista::EQUILIBRIO;
    }
    return TipoConquista::INDEFINIDO;
}

// "achievement_brass_medal" is shown as "Brass medal".
std::string NomeDoCodigo(const std::string& codigo) {
    static constexpr std::string_view kPrefixo = "achievement_";
    std::string nome = codigo.starts_with(kPrefixo) ? codigo.substr(kPrefixo.size()) : codigo;
    for (char& c : nome) {
        if (c == '_') {
            c = ' ';
        }
    }
    // Only a plain small letter a to z is raised; a digit or another character at the front stays
    // as it is.
    if (!nome.empty() && nome[0] >= 'a' && nome[0] <= 'z') {
        nome[0] = static_cast<char>(nome[0] - 'a' + 'A');
    }
    return nome;
}

std::string Descricao(const Conquista& c) {
    switch (c.tipo) {
        case TipoConquista::DISTANCIA:
            return "Walk " + std::to_string(c.valor) + " m";
        case TipoConquista::EQUILIBRIO:
            return "Stand still " + std::to_string(c.valor) + " s in a run of " +
                   std::to_string(c.extra) + " m";
        case TipoConquista::INDEFINIDO:
            break;
    }
    return "";
}

}  // namespace

ConquistasManager* ConquistasManager::GetInstance() {
    if (!instance) {
        instance = std::make_unique<ConquistasManager>();
    }
    return instance.get();
}

// A failed load leaves an object that can still be used: the list is empty, pronto is false, and
// the loading is not tried again by this object.
ConquistasManager::ConquistasManager() {
    const std::optional<std::string> texto = engine::Resources::loadText("XML/conquistas");
    if (!texto) {
        engine::Log::error("conquistas: no catalogue XML/conquistas among the assets");
        return;
    }
    listaConquistas = Ler(*texto);
    pronto = listaConquistas.has_value();
    if (pronto) {
        ApresentarAoServico();
    }
}

std::optional<ConquistasManager::Lista> ConquistasManager::Ler(const std::string& texto) {
    // The order matters: the values are picked by position below, so a new attribute must not
    // shift the others without changing those indices.
    static constexpr const char* kAtributos[] = {
        "codigo", "nivel", "valor", "extra", "codigoGameCenter", "codigoGoogleGames", "tipo"};
    Lista lista;
    int lidas = 0;
    engine::XmlReader leitor(texto);
    int r = 0;
    while ((r = leitor.read()) == 1) {
        // A closing tag </Conquista> is a node of that name too, without attributes.
        if (leitor.name() != "Conquista") {
            continue;
        }
        // Checked before anything is stored, so a tenth entry is refused instead of being written
        // past the end of the array.
        if (lidas == kTotalConquistas) {
            Recusar("more than " + std::to_string(kTotalConquistas) + " entries");
            return std::nullopt;
        }
        std::array<std::string, std::size(kAtributos)> valores;
        for (size_t i = 0; i < std::size(kAtributos); ++i) {
            std::optional<std::string> valor = leitor.attribute(kAtributos[i]);
            if (!valor) {
                Recusar("entry " + std::to_string(lidas + 1) + " has no attribute \"" +
                        kAtributos[i] + "\"");
                return std::nullopt;
            }
            valores[i] = std::move(*valor);
        }
        const std::optional<int> valor = engine::Culture::parseInvariantInt(valores[2]);
        const std::optional<int> extra = engine::Culture::parseInvariantInt(valores[3]);
        if (!valor || !extra) {
            // Quotes the value that failed; when both fail it is the one of "valor".
            Recusar("entry " + std::to_string(lidas + 1) + " has a number that does not parse: \"" +
                    (valor ? valores[3] : valores[2]) + "\"");
            return std::nullopt;
        }
        // The fields are filled in the order of Conquista, where codigoGoogleGames comes before
        // codigoGameCenter. The attribute list has them the other way round, hence 5 before 4.
        lista[lidas++] = {valores[0],
                          valores[1],
                          *valor,
                          *extra,
                          valores[5],
                          valores[4],
                          TipoDoTexto(valores[6])};
    }
    // The reader hands over nodes before it reports an error: nothing counts until the end.
    if (r < 0) {
        Recusar("not readable as XML: " + leitor.error());
        return std::nullopt;
    }
    // The list has a fixed size, so too few entries would leave default ones at its end, with a
    // target of 0 and no codes.
    if (lidas != kTotalConquistas) {
        Recusar(std::to_string(kTotalConquistas) + " entries expected, " + std::to_string(lidas) +
                " found");
        return std::nullopt;
    }
    return lista;
}

// Limits are inclusive, and every entry that is met gets reported, not just the highest. With
// valor 30 and extra 100, a balancing entry is earned by 30 s in a run of 100 m, but not by 60 s
// in one of 90 m.
void ConquistasManager::VerificarDesempenho(const std::string& nivel, float distanciaPercorrida,
                                            float tempoEquilibrando) {
    if (!pronto || !listaConquistas || !engine::social().isSignedIn()) {
        return;
    }
    for (const Conquista& conquista : *listaConquistas) {
        if (conquista.nomeNivel == nivel && conquista.tipo == TipoConquista::DISTANCIA &&
            distanciaPercorrida >= static_cast<float>(conquista.valor)) {
            DesbloquearConquista(conquista);
        }
        // The level is not compared here: a balancing entry can be earned on any level, whatever
        // its nomeNivel says.
        if (conquista.tipo == TipoConquista::EQUILIBRIO &&
            tempoEquilibrando >= static_cast<float>(conquista.valor) &&
            distanciaPercorrida >= static_cast<float>(conquista.extra)) {
            DesbloquearConquista(conquista);
        }
    }
}

// Tests the sign-in itself because it is public and can be called without VerificarDesempenho. The
// outcome of the report is ignored.
void ConquistasManager::DesbloquearConquista(const Conquista& conquista) {
    if (!engine::social().isSignedIn()) {
        return;
    }
    engine::social().reportAchievement(conquista.GetCodigoDaPlataformaSocial(), 100.0, [](bool) {});
}

// Needs a loaded list, as it is dereferenced without a test; the constructor calls it only once
// pronto is true. The codes are the same ones DesbloquearConquista reports, so that the view can
// match unlocks to names.
void ConquistasManager::ApresentarAoServico() const {
    std::vector<engine::AchievementInfo> catalogo;
    for (const Conquista& conquista : *listaConquistas) {
        catalogo.push_back({conquista.GetCodigoDaPlataformaSocial(), NomeDoCodigo(conquista.codigo),
                            Descricao(conquista)});
    }
    engine::localSocial().setAchievementCatalogue(std::move(catalogo));
}
