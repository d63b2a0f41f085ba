#include "data/PlayerInfo.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/settings.h"
#include "platform/core/statics.h"
#include "platform/services/culture.h"
#include "platform/services/xml_reader.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kChave = "pix";
constexpr const char* kPrefixoDaCopia = "pix-damaged-";

// The language code is written into an attribute; a code brought in by a damaged record could
// hold quotes or markup, which would make the next load fail.
std::string EscaparAtributo(const std::string& texto) {
    std::string saida;
    for (const char c : texto) {
        switch (c) {
            case '&':
                saida += "&amp;";
                break;
            case '<':
                saida += "&lt;";
                break;
            case '"':
                saida += "&quot;";
                break;
            default:
                saida += c;
        }
    }
    return saida;
}

// Reads one attribute of the current node into a field; a fault is described, the field kept.
template <class T, class Conversor>
std::optional<std::string> LerAtributo(const engine::XmlReader& leitor, const char* nome, T& campo,
                                       Conversor converter) {
    const std::optional<std::string> valor = leitor.attribute(nome);
    if (!valor) {
        return std::string("atributo ") + nome + " ausente em " +
               (leitor.nodeType() == engine::XmlReader::NodeType::EndElement ? "</Jogador>"
                                                                             : "<Jogador>");
    }
    const std::optional<T> convertido = converter(*valor);
    if (!convertido) {
        return std::string("valor de ") + nome + " ilegível: \"" + *valor + "\"";
    }
    campo = *convertido;
    return std::nullopt;
}

std::optional<std::string> ComoTexto(const std::string& valor) {
    return valor;
}

std::string Agora() {
    const std::time_t agora =
        std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&agora, &utc);
    char texto[32];
    std::strftime(texto, sizeof texto, "%Y%m%d-%H%M%S", &utc);
    return texto;
}

std::optional<std::string> LerArquivo(const fs::path& caminho) {
    std::ifstream entrada(caminho, std::ios::binary);
    if (!entrada) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
}

// Keeps the damaged text beside the database. The same damage seen at a later start is not
// copied again.
void GuardarCopia(const std::string& texto) {
    const fs::path banco = engine::settings().file();
    const fs::path pasta = banco.empty() ? engine::Paths::dataDir() : banco.parent_path();
    std::error_code erro;
    for (const fs::directory_entry& entrada : fs::directory_iterator(pasta, erro)) {
        const std::string nome = entrada.path().filename().string();
        if (nome.rfind(kPrefixoDaCopia, 0) == 0 && LerArquivo(entrada.path()) == texto) {
            engine::Log::info("Cópia dos dados danificados já guardada em " +
                              entrada.path().string());
            return;
        }
    }
    const std::string base = kPrefixoDaCopia + Agora();
    fs::path caminho = pasta / (base + ".xml");
    for (int n = 2; fs::exists(caminho, erro); ++n) {
        caminho = pasta / (base + "-" + std::to_string(n) + ".xml");
    }
    std::ofstream saida(caminho, std::ios::binary);
    saida << texto;
    saida.close();
    if (!saida) {
        engine::Log::error("Não foi possível guardar a cópia dos dados danificados em " +
                           caminho.string());
        return;
    }
    engine::Log::info("Cópia dos dados danificados guardada em " + caminho.string());
}

}  // namespace

bool PlayerInfo::avaliouJogo = false;
std::unique_ptr<PlayerInfo> PlayerInfo::instance;
const engine::StaticReset PlayerInfo::s_reset([] {
    avaliouJogo = false;
    instance.reset();
});

PlayerInfo* PlayerInfo::GetInstance() {
    if (!instance) {
        instance = std::make_unique<PlayerInfo>();
        instance->Carregar();
    }
    return instance.get();
}

void PlayerInfo::SetMaiorDistancia(float vl, bool formatar) {
    if (formatar) {
        vl /= 10;
    }
    if (distancia < vl) {
        distancia = vl;
    }
}

void PlayerInfo::Carregar() {
    const std::string texto = engine::settings().getString(kChave);
    if (texto.empty()) {
        engine::Log::info("Sem dados salvos");
        return;
    }
    engine::XmlReader leitor(texto);
    std::optional<std::string> falha;
    int lido = 0;
    while (!falha && (lido = leitor.read()) == 1) {
        if (leitor.name() != "Jogador") {
            continue;
        }
        falha = LerAtributo(leitor, "d", distancia, engine::Culture::parseInvariantFloat);
        if (!falha) {
            falha = LerAtributo(leitor, "s", som, engine::Culture::parseInvariantInt);
        }
        if (!falha) {
            falha = LerAtributo(leitor, "e", modoEconomico, engine::Culture::parseInvariantInt);
        }
        if (!falha) {
            falha = LerAtributo(leitor, "i", idioma, ComoTexto);
        }
        if (!falha) {
            falha = LerAtributo(leitor, "t", tutorial, engine::Culture::parseInvariantInt);
        }
    }
    if (!falha && lido < 0) {
        falha = "XML malformado: " + leitor.error();
    }
    if (falha) {
        engine::Log::error("Dados salvos danificados: " + *falha);
        GuardarCopia(texto);
    }
}

void PlayerInfo::Salvar() const {
    engine::settings().setString(kChave, MontarTexto());
    engine::settings().flush();
}

std::string PlayerInfo::MontarTexto() const {
    return std::string(R"(<?xml version="1.0" encoding="utf-8"?><PlayerInfo>)") +
           R"(<Jogador d=")" + engine::Culture::formatInvariantN1(distancia) + R"(" s=")" +
           std::to_string(som) + R"(" e=")" + std::to_string(modoEconomico) + R"(" i=")" +
           EscaparAtributo(idioma) + R"(" t=")" + std::to_string(tutorial) + R"(" />)" +
           "</PlayerInfo>";
}
