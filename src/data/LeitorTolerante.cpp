/*
 * Scans text for start tags by plain searching, without needing the document around them to be
 * well formed. ElementosLegiveis finds each tag, LerAtributos walks its attributes, and
 * Decodificar resolves the references in each value through ResolverEntidade. A failure in any of
 * these ends only the current tag's attributes: those already read are kept and the search goes
 * on.
 */
#include "data/LeitorTolerante.h"

#include <charconv>
#include <cstdint>

namespace {

bool EhEspaco(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

void PularEspacos(std::string_view texto, size_t& i) {
    while (i < texto.size() && EhEspaco(texto[i])) {
        ++i;
    }
}

// Writes the code point as one to four UTF-8 bytes: 0xE9 takes two, 0xC3 and 0xA9.
// ResolverEntidade has already ruled out surrogates and values above 0x10FFFF.
void AcrescentarUtf8(std::string& saida, uint32_t cp) {
    if (cp < 0x80) {
        saida += static_cast<char>(cp);
    } else if (cp < 0x800) {
        saida += static_cast<char>(0xC0 | (cp >> 6));
        saida += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        saida += static_cast<char>(0xE0 | (cp >> 12));
        saida += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        saida += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        saida += static_cast<char>(0xF0 | (cp >> 18));
        saida += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        saida += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        saida += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The character an entity reference names; false when it names none.
bool ResolverEntidade(std::string_view nome, std::string& saida) {
    if (nome == "amp" || nome == "lt" || nome == "gt" || nome == "quot" || nome == "apos") {
        saida += nome == "amp"    ? '&'
                 : nome == "lt"   ? '<'
                 : nome == "gt"   ? '>'
                 : nome == "quot" ? '"'
                                  : '\'';
        return true;
    }
    if (nome.size() < 2 || nome[0] != '#') {
        return false;
    }
    // In "#x41" the digits start after the x and are read in base 16; in "#65" they start after
    // the # and are read in base 10. Both give A.
    const bool hexa = nome[1] == 'x';
    const std::string_view digitos = nome.substr(hexa ? 2 : 1);
    uint32_t cp = 0;
    const auto [fim, erro] =
        std::from_chars(digitos.data(), digitos.data() + digitos.size(), cp, hexa ? 16 : 10);
    // The number must use up all the digits, so "#65z" is refused, as are an empty or overflowing
    // number, zero and the surrogate range.
    if (erro != std::errc() || fim != digitos.data() + digitos.size() || cp == 0 || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
        return false;
    }
    AcrescentarUtf8(saida, cp);
    return true;
}

// An attribute value with its references resolved; false when one of them is garbled.
bool Decodificar(std::string_view bruto, std::string& saida) {
    for (size_t i = 0; i < bruto.size(); ++i) {
        if (bruto[i] != '&') {
            saida += bruto[i];
            continue;
        }
        const size_t fim = bruto.find(';', i);
        if (fim == std::string_view::npos ||
            !ResolverEntidade(bruto.substr(i + 1, fim - i - 1), saida)) {
            return false;
        }
        // Moves to the semicolon, which the loop's own step then passes: in "a&amp;b" i goes from
        // 1 to 5 and b is read next.
        i = fim;
    }
    return true;
}

// The attributes of the start tag that begins at i, up to the first one that cannot be read.
AtributosLegiveis LerAtributos(std::string_view texto, size_t i) {
    AtributosLegiveis atributos;
    while (true) {
        PularEspacos(texto, i);
        const size_t inicio = i;
        while (i < texto.size() && !EhEspaco(texto[i]) && texto[i] != '=' && texto[i] != '/' &&
               texto[i] != '>' && texto[i] != '<') {
            ++i;
        }
        // No name here means the tag has ended, the text has run out, or something that cannot
        // start an attribute follows.
        if (i == inicio) {
            return atributos;
        }
        const std::string nome(texto.substr(inicio, i - inicio));
        PularEspacos(texto, i);
        if (i >= texto.size() || texto[i] != '=') {
            return atributos;
        }
        ++i;
        PularEspacos(texto, i);
        if (i >= texto.size() || (texto[i] != '"' && texto[i] != '\'')) {
            return atributos;
        }
        // The value closes with the same kind of quote that opened it, so the other kind may stand
        // inside.
        const size_t fim = texto.find(texto[i], i + 1);
        if (fim == std::string_view::npos) {
            return atributos;
        }
        std::string valor;
        // An attribute value cannot hold a raw less-than sign. Finding one suggests that the
        // closing quote was lost and the search ran on into a later tag.
        if (texto.substr(i + 1, fim - i - 1).find('<') != std::string_view::npos ||
            !Decodificar(texto.substr(i + 1, fim - i - 1), valor)) {
            return atributos;
        }
        // emplace keeps the first value when a name is repeated.
        atributos.emplace(nome, std::move(valor));
        i = fim + 1;
    }
}

}  // namespace

std::vector<AtributosLegiveis> ElementosLegiveis(std::string_view texto, std::string_view nome) {
    std::vector<AtributosLegiveis> elementos;
    const std::string abertura = "<" + std::string(nome);
    for (size_t i = texto.find(abertura); i != std::string_view::npos;
         i = texto.find(abertura, i + 1)) {
        // The name must end here, so a longer element name that merely begins with it is not
        // taken.
        const size_t depois = i + abertura.size();
        if (depois == texto.size() || EhEspaco(texto[depois]) || texto[depois] == '/' ||
            texto[depois] == '>') {
            elementos.push_back(LerAtributos(texto, depois));
        }
    }
    return elementos;
}
