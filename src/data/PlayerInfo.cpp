/*
 * Loads and saves the player's record, rescuing what it can from a damaged one. Carregar tries the
 * XML reader first and falls back to the tolerant scan when that fails; both routes hand
 * attributes to LerJogador, which fills a Leitura with the values read and the faults met. Fields
 * without a readable value keep what they had. Any fault is logged and the stored text copied to a
 * file, which happens before a later Salvar can overwrite it.
 */
#include "data/PlayerInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "data/LeitorTolerante.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/settings.h"
#include "platform/core/statics.h"
#include "platform/core/timestamp.h"
#include "platform/services/culture.h"
#include "platform/services/xml_reader.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kChave = "pix";
// Names new copies and also recognises earlier ones, so changing it would make GuardarCopia miss
// the copies already on disk.
constexpr const char* kPrefixoDaCopia = "pix-damaged-";
// A language code is a few letters; a longer value, or one with bytes that are not printable
// ASCII (which the XML writer cannot always carry), is damage and would be written back with
// every save.
constexpr size_t kMaiorIdioma = 64;

// The language code is written into an attribute; a code brought in by a damaged record could
// hold quotes or markup, which would make the next load fail.
std::string EscaparAtributo(const std::string& texto) {
    std::string saida;
    for (const char c : texto) {
        // The value is written between double quotes, so an apostrophe or a greater-than sign can
        // stay as it is.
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

// The fields one load could read, each on its own, and what was wrong with the others.
struct Leitura {
    // An empty optional means the field was not read, which is how Carregar knows to keep the
    // current value.
    std::optional<float> distancia;
    std::optional<int> som;
    std::optional<int> modoEconomico;
    std::optional<std::string> idioma;
    std::optional<int> tutorial;
    // Lets Carregar tell well-formed XML without any Jogador element from a record that was found.
    int elementos = 0;
    std::vector<std::string> falhas;
};

using Atributo = std::function<std::optional<std::string>(const char* nome)>;

// Reads one attribute through the given lookup, so the same code serves both the XML reader and
// the tolerant scan. On a missing or unreadable value it only adds a fault and leaves campo alone;
// with several elements, the last readable value therefore wins.
template <class T, class Conversor>
void LerCampo(const Atributo& atributo, const char* nome, const std::string& onde,
              std::optional<T>& campo, Leitura& leitura, Conversor converter) {
    const std::optional<std::string> valor = atributo(nome);
    if (!valor) {
        leitura.falhas.push_back(std::string("atributo ") + nome + " ausente em " + onde);
        return;
    }
    if (std::optional<T> convertido = converter(*valor)) {
        campo = std::move(convertido);
        return;
    }
    // Only the first 40 bytes go into the log message; the copy on disk holds the full text.
    const std::string mostrado = valor->size() > 40 ? valor->substr(0, 40) + "..." : *valor;
    leitura.falhas.push_back(std::string("valor de ") + nome + " ilegível: \"" + mostrado + "\"");
}

// Infinity could never be beaten as a best distance, and NaN compares false with everything, so
// SetMaiorDistancia could not replace either.
std::optional<float> DistanciaFinita(const std::string& valor) {
    const std::optional<float> d = engine::Culture::parseInvariantFloat(valor);
    return d && std::isfinite(*d) ? d : std::nullopt;
}

// An empty code is accepted, since it stands for the device's language.
std::optional<std::string> CodigoDeIdioma(const std::string& valor) {
    const bool imprimivel = std::all_of(valor.begin(), valor.end(),
                                        [](const char c) { return c >= 0x20 && c <= 0x7e; });
    return valor.size() <= kMaiorIdioma && imprimivel ? std::optional<std::string>(valor)
                                                      : std::nullopt;
}

// One Jogador element: every attribute that reads is kept, whatever is wrong with the others.
void LerJogador(const Atributo& atributo, const std::string& onde, Leitura& l) {
    ++l.elementos;
    LerCampo(atributo, "d", onde, l.distancia, l, DistanciaFinita);
    LerCampo(atributo, "s", onde, l.som, l, engine::Culture::parseInvariantInt);
    LerCampo(atributo, "e", onde, l.modoEconomico, l, engine::Culture::parseInvariantInt);
    LerCampo(atributo, "i", onde, l.idioma, l, CodigoDeIdioma);
    LerCampo(atributo, "t", onde, l.tutorial, l, engine::Culture::parseInvariantInt);
}

// The record as the XML reader reads it; the reader's error when it gave up.
std::optional<std::string> LerComOLeitor(const std::string& texto, Leitura& l) {
    engine::XmlReader leitor(texto);
    int lido = 0;
    // 1 means another node was read and a negative result means an error; anything else ends the
    // text normally.
    while ((lido = leitor.read()) == 1) {
        if (leitor.name() == "Jogador") {
            // Closing tags are passed on too; the label shows in the log which kind of tag lacked
            // an attribute.
            const bool fechamento = leitor.nodeType() == engine::XmlReader::NodeType::EndElement;
            LerJogador([&](const char* nome) { return leitor.attribute(nome); },
                       fechamento ? "</Jogador>" : "<Jogador>", l);
        }
    }
    return lido < 0 ? std::optional<std::string>(leitor.error()) : std::nullopt;
}

// A text the XML reader gives up on still holds every attribute written before the damage.
void LerOQueRestou(const std::string& texto, Leitura& l) {
    for (const AtributosLegiveis& atributos : ElementosLegiveis(texto, "Jogador")) {
        LerJogador(
            [&](const char* nome) {
                // The values in this map already have their entity references resolved.
                const auto it = atributos.find(nome);
                return it == atributos.end() ? std::nullopt
                                             : std::optional<std::string>(it->second);
            },
            "<Jogador>", l);
    }
}

// A value stored under "pix" that is not a text: its text to keep, and the kind it had.
std::pair<std::string, const char*> ValorGuardado(const engine::Settings::Value& valor) {
    if (const int* i = std::get_if<int>(&valor)) {
        return {std::to_string(*i), "inteiro"};
    }
    if (const float* f = std::get_if<float>(&valor)) {
        char texto[32];
        // Nine significant digits are enough to get the same float back from the text.
        std::snprintf(texto, sizeof texto, "%.9g", static_cast<double>(*f));
        return {texto, "float"};
    }
    // The empty text tells Carregar that there is nothing to copy.
    return {"", "NULL"};
}

// Binary mode keeps the bytes unchanged, so GuardarCopia can compare a copy with the stored text
// exactly. A file that cannot be opened gives nullopt, which equals no text.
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
    // Without a database file the copy goes to the data folder.
    const fs::path pasta = banco.empty() ? engine::Paths::dataDir() : banco.parent_path();
    std::error_code erro;
    // With the error code, a folder that cannot be opened gives an empty listing instead of an
    // exception, and the copy is still attempted.
    for (const fs::directory_entry& entrada : fs::directory_iterator(pasta, erro)) {
        const std::string nome = entrada.path().filename().string();
        // The name is tested first, so that only files with the copy's prefix are opened and read.
        if (nome.rfind(kPrefixoDaCopia, 0) == 0 && LerArquivo(entrada.path()) == texto) {
            engine::Log::info("Cópia dos dados danificados já guardada em " +
                              entrada.path().string());
            return;
        }
    }
    const fs::path caminho = engine::stampedPath(pasta, kPrefixoDaCopia, ".xml");
    std::ofstream saida(caminho, std::ios::binary);
    saida << texto;
    // Closing writes out the buffered bytes, so the check after it also catches a failure at that
    // last step.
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
// Dropping the instance makes the next GetInstance create a record with default values and load it
// again. Pointers handed out earlier are invalid from then on.
const engine::StaticReset PlayerInfo::s_reset([] {
    avaliouJogo = false;
    instance.reset();
});

// The caller gets a plain pointer and must not delete it: the static instance owns the record.
PlayerInfo* PlayerInfo::GetInstance() {
    if (!instance) {
        instance = std::make_unique<PlayerInfo>();
        instance->Carregar();
    }
    return instance.get();
}

void PlayerInfo::SetMaiorDistancia(float vl, bool formatar) {
    if (formatar) {
        // A count of 1234 tenths becomes 123.4 before it is compared.
        vl /= 10;
    }
    if (distancia < vl) {
        distancia = vl;
    }
}

void PlayerInfo::Carregar() {
    const engine::Settings::Value* valor = engine::settings().find(kChave);
    const std::string* texto = valor ? std::get_if<std::string>(valor) : nullptr;
    // No stored value, or an empty text, counts as nothing saved yet: the fields stay as they are
    // and no damage is reported.
    if (!valor || (texto && texto->empty())) {
        engine::Log::info("Sem dados salvos");
        return;
    }
    if (!texto) {
        // A number under the key cannot be a record, so no field is read from it; its text is
        // still kept as a copy.
        const auto [guardado, tipo] = ValorGuardado(*valor);
        engine::Log::error(std::string("Dados salvos danificados: pix guardado como ") + tipo);
        if (!guardado.empty()) {
            GuardarCopia(guardado);
        }
        return;
    }
    Leitura leitura;
    if (const std::optional<std::string> erro = LerComOLeitor(*texto, leitura)) {
        // Drops what the reader gathered before it gave up. The tolerant scan starts again from
        // the beginning of the text, and would otherwise report the same faults twice.
        leitura = Leitura{};
        leitura.falhas.push_back("XML malformado: " + *erro);
        LerOQueRestou(*texto, leitura);
    } else if (leitura.elementos == 0) {
        leitura.falhas.push_back("nenhum elemento Jogador");
    }
    // Each field is replaced on its own, so an unreadable language does not cost the player the
    // best distance.
    distancia = leitura.distancia.value_or(distancia);
    som = leitura.som.value_or(som);
    modoEconomico = leitura.modoEconomico.value_or(modoEconomico);
    idioma = leitura.idioma.value_or(idioma);
    tutorial = leitura.tutorial.value_or(tutorial);
    // One fault is enough to keep a copy, even when every other field was read.
    if (!leitura.falhas.empty()) {
        std::string motivo;
        for (const std::string& falha : leitura.falhas) {
            motivo += (motivo.empty() ? "" : "; ") + falha;
        }
        engine::Log::error("Dados salvos danificados: " + motivo);
        GuardarCopia(*texto);
    }
}

// The setters change only memory, so their changes last beyond the process only once this has run.
void PlayerInfo::Salvar() const {
    engine::settings().setString(kChave, MontarTexto());
    engine::settings().flush();
}

// The attribute names must match those LerJogador asks for, and the distance format must be one
// that parseInvariantFloat reads. Only the language needs escaping, as the other values are
// numbers.
std::string PlayerInfo::MontarTexto() const {
    return std::string(R"(<?xml version="1.0" encoding="utf-8"?><PlayerInfo>)") +
           R"(<Jogador d=")" + engine::Culture::formatInvariantN1(distancia) + R"(" s=")" +
           std::to_string(som) + R"(" e=")" + std::to_string(modoEconomico) + R"(" i=")" +
           EscaparAtributo(idioma) + R"(" t=")" + std::to_string(tutorial) + R"(" />)" +
           "</PlayerInfo>";
}
