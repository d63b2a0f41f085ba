/*
 * Holds two compile-time lists of names, one for text and one for pictures, that several source
 * files can include while sharing one copy.
 */
#pragma once
// Every named style the game's screens draw with, which the game's skin must define.
#include <array>
#include <string_view>

namespace testing_support {

// The size is written out, so it must change with the list: a name too many does not compile, and
// one too few leaves an empty name at the end.
inline constexpr std::array<std::string_view, 21> kTextStyles{
    "texto60centroDourado",    "texto32esquerdaDourado", "texto32centro",
    "texto32centro_sombra",    "texto32esquerda",        "texto32esquerda_sombra",
    "texto32direita",          "texto32direita_sombra",  "texto40centro",
    "texto40centro_sombra",    "texto40centroVermelho",  "texto60centro",
    "texto60centro_sombra",    "texto70centro",          "texto70centro_sombra",
    "texto70centro_contorno",  "texto100centro",         "texto100centro_sombra",
    "texto100centro_contorno", "texto40centro_contorno", "texto60centro_contorno",
};

// The same rule holds here: removing one name but keeping 24 would leave element 23 empty.
inline constexpr std::array<std::string_view, 24> kPictureStyles{
    "tela_preta",
    "rajada",
    "alerta_abutre",
    "faixa_conquista",
    "icone_trofeu",
    "dedo_touch",
    "device",
    "mouse_espaco",
    "setas_teclado",
    "moldura_barra",
    "logo",
    "bg_amarelo",
    "botao_pause",
    "botao_play",
    "botao_replay",
    "botao_home",
    "botao_audio_on",
    "botao_audio_off",
    "seta_esquerda",
    "icone_jogar",
    "icone_opcoes",
    "icone_placares_google",
    "icone_conquistas_google",
    "icone_twitter",
};

}  // namespace testing_support
