/*
 * Holds the game's texts as one constant block for each language and keeps a single string table
 * filled from the current one. GetInstance builds that table on first use, and AtualizarTextos
 * copies into it the block for IdiomaHelper's language. Lookups then only index the array and
 * never check the language, so a change of language shows only after another AtualizarTextos.
 * Blocks, block pointers and post messages are matched to their enums by position alone.
 * GetTextoTwitter bypasses the table: it reads the language at each call and builds an escaped
 * post with hashtags.
 */
#include "text/Textos.h"

#include <algorithm>

#include "data/GameInfo.h"
#include "platform/core/statics.h"
#include "platform/gui/gui.h"
#include "platform/services/culture.h"
#include "text/IdiomaHelper.h"

namespace {

// Fixes the length of each block at 34, so an entry too many does not compile. An entry too few
// does compile and leaves a null pointer at the end, from which AtualizarTextos would build a
// std::string, which is undefined. A new text therefore needs an entry at the same position in all
// seven blocks; one put in the middle of the enum but at the end of a block shifts the texts in
// between.
constexpr size_t kTotal = static_cast<size_t>(TextosEnum::TOTAL);
using Bloco = std::array<const char*, kTotal>;

// English.
constexpr Bloco kEn = {
    "Distance",                       // Distancia
    "Best",                           // Melhor
    "Rate",                           // Avaliar
    "More games",                     // Mais_jogos
    "Record",                         // Recorde
    "Game paused",                    // Jogo_em_pausa
    "Audio",                          // Audio
    "Economic mode",                  // Modo_economico
    "Tutorial",                       // Tutorial
    "Off/on",                         // Off_on
    "Settings",                       // Configuracoes
    "Language",                       // Idioma
    "New",                            // Novo
    "Connecting",                     // Conectando
    "Logoff",                         // Desconectar
    "touch\nto\nwalk",                // TUT_Andar
    "turn\nto\nbalance",              // TUT_Equilibrar
    "Press\n↑\nto walk",              // Pressione_para_andar
    "Use\n← and →\nto balance",       // Pressione_para_equilibrar
    "Press ENTER to play",            // Pressione_para_jogar
    "Touch to play",                  // Toque_para_jogar
    "Could not open the web page",    // Pagina_nao_abriu
    "hold click\nor Space\nto walk",  // TUT_Andar_Teclado
    "Left, Right\nto lean",           // TUT_Equilibrar_Teclado
    "Achievement unlocked",           // Conquista_desbloqueada
    "Brass medal",                    // CQ_Latao
    "Bronze medal",                   // CQ_Bronze
    "Silver medal",                   // CQ_Prata
    "Gold medal",                     // CQ_Ouro
    "Platinum medal",                 // CQ_Platina
    "Balancer",                       // CQ_Equilibrista
    "Balancer pro",                   // CQ_Equilibrista_pro
    "Balancer master",                // CQ_Mestre
    "Balancer god",                   // CQ_Deus
};

// Portuguese.
constexpr Bloco kPt = {
    "Distância",                            // Distancia
    "Melhor",                               // Melhor
    "Avaliar",                              // Avaliar
    "Mais jogos",                           // Mais_jogos
    "Recorde",                              // Recorde
    "Jogo em pausa",                        // Jogo_em_pausa
    "Áudio",                                // Audio
    "Modo econômico",                       // Modo_economico
    "Tutorial",                             // Tutorial
    "Desligado/Ligado",                     // Off_on
    "Configurações",                        // Configuracoes
    "Idioma",                               // Idioma
    "Novo",                                 // Novo
    "Conectando",                           // Conectando
    "Desconectar",                          // Desconectar
    "toque\npara\nandar",                   // TUT_Andar
    "gire\npara\nequilibrar",               // TUT_Equilibrar
    "Pressione\n↑\npara andar",             // Pressione_para_andar
    "Use\n← e →\npara equilibrar",          // Pressione_para_equilibrar
    "Pressione ENTER para jogar",           // Pressione_para_jogar
    "Toque para jogar",                     // Toque_para_jogar
    "Não foi possível abrir a página",      // Pagina_nao_abriu
    "clique ou\nEspaço\npara andar",        // TUT_Andar_Teclado
    "Esquerda,\nDireita para\nequilibrar",  // TUT_Equilibrar_Teclado
    "Conquista desbloqueada",               // Conquista_desbloqueada
    "Medalha de latão",                     // CQ_Latao
    "Medalha de bronze",                    // CQ_Bronze
    "Medalha de prata",                     // CQ_Prata
    "Medalha de ouro",                      // CQ_Ouro
    "Medalha de platina",                   // CQ_Platina
    "Equilibrista",                         // CQ_Equilibrista
    "Equilibrista profissional",            // CQ_Equilibrista_pro
    "Mestre do equilíbrio",                 // CQ_Mestre
    "Deus do equilíbrio",                   // CQ_Deus
};

// Spanish.
constexpr Bloco kEs = {
    "Distancia",                               // Distancia
    "Mejor",                                   // Melhor
    "Evaluar",                                 // Avaliar
    "Más juegos",                              // Mais_jogos
    "Puntuación más alta",                     // Recorde
    "Juego en pausa",                          // Jogo_em_pausa
    "Audio",                                   // Audio
    "Modo económico",                          // Modo_economico
    "Tutorial",                                // Tutorial
    "desactivado/Activado",                    // Off_on
    "Configuraciones",                         // Configuracoes
    "Idioma",                                  // Idioma
    "Nuevo",                                   // Novo
    "Conectando",                              // Conectando
    "Desconectar",                             // Desconectar
    "toque\npara\ncaminar",                    // TUT_Andar
    "gire\npara\nequilibrarse",                // TUT_Equilibrar
    "Pressione\n↑\npara caminar",              // Pressione_para_andar
    "Use\n← e →\npara equilibrarse",           // Pressione_para_equilibrar
    "Pressione ENTER para jugar",              // Pressione_para_jogar
    "Toque para jugar",                        // Toque_para_jogar
    "No se pudo abrir la página web",          // Pagina_nao_abriu
    "clic o\nEspacio\npara caminar",           // TUT_Andar_Teclado
    "Izquierda,\nDerecha para\nequilibrarse",  // TUT_Equilibrar_Teclado
    "Logro desbloqueado",                      // Conquista_desbloqueada
    "Medalla de latón",                        // CQ_Latao
    "Medalla de bronce",                       // CQ_Bronze
    "Medalla de plata",                        // CQ_Prata
    "Medalla de oro",                          // CQ_Ouro
    "Medalla de platino",                      // CQ_Platina
    "Equilibrista",                            // CQ_Equilibrista
    "Equilibrista profesional",                // CQ_Equilibrista_pro
    "Maestro del equilibrio",                  // CQ_Mestre
    "Dios del equilibrio",                     // CQ_Deus
};

// French.
constexpr Bloco kFr = {
    "Distance",                            // Distancia
    "Meilleur",                            // Melhor
    "Évaluer",                             // Avaliar
    "Plus jeux",                           // Mais_jogos
    "Record",                              // Recorde
    "Jeu en pause",                        // Jogo_em_pausa
    "Audio",                               // Audio
    "Mode économique",                     // Modo_economico
    "Tutoriel",                            // Tutorial
    "Désactivé/Activé",                    // Off_on
    "Configurations",                      // Configuracoes
    "Langue",                              // Idioma
    "Nouveau",                             // Novo
    "Connectant",                          // Conectando
    "Déconnecter",                         // Desconectar
    "touche\npour\nmarcher",               // TUT_Andar
    "tourne\npour\nt'équilibrer",          // TUT_Equilibrar
    "Presse\n↑\npour marcher",             // Pressione_para_andar
    "Utilise\n← et →\npour équilibrer",    // Pressione_para_equilibrar
    "Presse ENTER pour jouer",             // Pressione_para_jogar
    "Touche pour jouer",                   // Toque_para_jogar
    "Impossible d'ouvrir la page web",     // Pagina_nao_abriu
    "clic ou\nEspace\npour marcher",       // TUT_Andar_Teclado
    "Gauche,\nDroite pour\nt'équilibrer",  // TUT_Equilibrar_Teclado
    "Succès débloqué",                     // Conquista_desbloqueada
    "Médaille de laiton",                  // CQ_Latao
    "Médaille de bronze",                  // CQ_Bronze
    "Médaille d'argent",                   // CQ_Prata
    "Médaille d'or",                       // CQ_Ouro
    "Médaille de platine",                 // CQ_Platina
    "Équilibriste",                        // CQ_Equilibrista
    "Équilibriste pro",                    // CQ_Equilibrista_pro
    "Maître de l'équilibre",               // CQ_Mestre
    "Dieu de l'équilibre",                 // CQ_Deus
};

// German.
constexpr Bloco kDe = {
    "Entfernung",                             // Distancia
    "Beste",                                  // Melhor
    "Bewerten",                               // Avaliar
    "Weitere Spiele",                         // Mais_jogos
    "Rekord",                                 // Recorde
    "Spiel Pausiert",                         // Jogo_em_pausa
    "Ton",                                    // Audio
    "Energiesparmodus",                       // Modo_economico
    "Anleitung",                              // Tutorial
    "off/on",                                 // Off_on
    "Einstellungen",                          // Configuracoes
    "Sprache",                                // Idioma
    "Neu",                                    // Novo
    "in Verbindung",                          // Conectando
    "Verbindung trennen",                     // Desconectar
    "Berühren\nzu\ngehen",                    // TUT_Andar
    "Drehen\nzu\nbalancieren",                // TUT_Equilibrar
    "Drücken Sie\n↑\nzu gehen",               // Pressione_para_andar
    "Benutzen Sie\n← und →\nzu balancieren",  // Pressione_para_equilibrar
    "Drücken Sie ENTER zu spielen",           // Pressione_para_jogar
    "Berühren zu spielen",                    // Toque_para_jogar
    "Die Webseite ließ sich nicht öffnen",    // Pagina_nao_abriu
    "Klick oder\nLeertaste\nzum Gehen",       // TUT_Andar_Teclado
    "Links, Rechts\nzum\nBalancieren",        // TUT_Equilibrar_Teclado
    "Erfolg freigeschaltet",                  // Conquista_desbloqueada
    "Messingmedaille",                        // CQ_Latao
    "Bronzemedaille",                         // CQ_Bronze
    "Silbermedaille",                         // CQ_Prata
    "Goldmedaille",                           // CQ_Ouro
    "Platinmedaille",                         // CQ_Platina
    "Seiltänzer",                             // CQ_Equilibrista
    "Seiltänzer-Profi",                       // CQ_Equilibrista_pro
    "Meister des Gleichgewichts",             // CQ_Mestre
    "Gott des Gleichgewichts",                // CQ_Deus
};

// Russian.
constexpr Bloco kRu = {
    "Расстояние",                               // Distancia
    "Лучше",                                    // Melhor
    "Оценить",                                  // Avaliar
    "Ещё игры",                                 // Mais_jogos
    "Рекорд",                                   // Recorde
    "Игра приостановлена",                      // Jogo_em_pausa
    "Аудио",                                    // Audio
    "Экономичный способ",                       // Modo_economico
    "Учебник",                                  // Tutorial
    "Выкл/Вкл",                                 // Off_on
    "Настройки",                                // Configuracoes
    "Язык",                                     // Idioma
    "Новое",                                    // Novo
    "Подключая",                                // Conectando
    "Отключать",                                // Desconectar
    "Тронь,\nчтобы\nходить",                    // TUT_Andar
    "Верти,\nчтобы\nсбалансировать",            // TUT_Equilibrar
    "Нажми\n↑,\nчтобы ходить",                  // Pressione_para_andar
    "Используй\b← и →,\nчтобы сбалансировать",  // Pressione_para_equilibrar
    "Нажми ENTER, чтобы играть",                // Pressione_para_jogar
    "Тронь, чтобы играть",                      // Toque_para_jogar
    "Не удалось открыть веб-страницу",          // Pagina_nao_abriu
    "Клик или\nПробел —\nидти",                 // TUT_Andar_Teclado
    "Влево,\nВправо —\nбаланс",                 // TUT_Equilibrar_Teclado
    "Достижение получено",                      // Conquista_desbloqueada
    "Латунная медаль",                          // CQ_Latao
    "Бронзовая медаль",                         // CQ_Bronze
    "Серебряная медаль",                        // CQ_Prata
    "Золотая медаль",                           // CQ_Ouro
    "Платиновая медаль",                        // CQ_Platina
    "Эквилибрист",                              // CQ_Equilibrista
    "Эквилибрист-профи",                        // CQ_Equilibrista_pro
    "Мастер равновесия",                        // CQ_Mestre
    "Бог равновесия",                           // CQ_Deus
};

// Japanese.
constexpr Bloco kJa = {
    "距離",                            // Distancia
    "ベスト",                          // Melhor
    "評価する",                        // Avaliar
    "More Games",                      // Mais_jogos
    "記録",                            // Recorde
    "ポーズ",                          // Jogo_em_pausa
    "オーディオ",                      // Audio
    "エコノミーモード",                // Modo_economico
    "チュートリアル",                  // Tutorial
    "OFF/ON",                          // Off_on
    "設定",                            // Configuracoes
    "言語",                            // Idioma
    "NEW",                             // Novo
    "接続中",                          // Conectando
    "切断する",                        // Desconectar
    "タッチで進む",                    // TUT_Andar
    "画面を傾けてバランスを取る",      // TUT_Equilibrar
    "↑\nを押して進む",                 // Pressione_para_andar
    "←と→\nでバランスを取る",          // Pressione_para_equilibrar
    "ENTERを押してプレー",             // Pressione_para_jogar
    "タッチしてプレー",                // Toque_para_jogar
    "ウェブページを開けませんでした",  // Pagina_nao_abriu
    "クリックか\nスペースで進む",      // TUT_Andar_Teclado
    "←→キーで\nバランスを取る",        // TUT_Equilibrar_Teclado
    "実績解除",                        // Conquista_desbloqueada
    "真鍮メダル",                      // CQ_Latao
    "銅メダル",                        // CQ_Bronze
    "銀メダル",                        // CQ_Prata
    "金メダル",                        // CQ_Ouro
    "プラチナメダル",                  // CQ_Platina
    "バランサー",                      // CQ_Equilibrista
    "プロバランサー",                  // CQ_Equilibrista_pro
    "バランスの達人",                  // CQ_Mestre
    "バランスの神",                    // CQ_Deus
};
// In the order of Idiomas.
constexpr std::array<const Bloco*, static_cast<size_t>(Idiomas::TOTAL)> kBlocos = {
    &kEn, &kPt, &kEs, &kFr, &kDe, &kRu, &kJa,
};

struct Mensagem {
    const char* antes;
    const char* depois;
};

// The score post: the distance goes between the two pieces. In the order of Idiomas.
constexpr std::array<Mensagem, static_cast<size_t>(Idiomas::TOTAL)> kMensagens = {{
    {"I have just walked ", " meters on the zembra in this awesome game"},
    {"Eu acabei de andar ", " metros na zembra nesse jogo incrível"},
    {"Acabo de caminar ", " metros en el zembra de este divertido juego"},
    {"Je viens de marcher ", " mètres au zembra dans ce jeu amusant"},
    {"Ich bin schon ", " Meters in dieses lustige Zembra Spiel gelaufen"},
    {"Я только что прошёл ", " м. по зембре этой весёлой игры"},
    {"Zembraで", "メートル進みました。このゲームは面白い！"},
}};

// Used whole for a language value outside kMensagens, such as Idiomas::TOTAL, whose value 7 equals
// the array's size. The distance plays no part in that case.
constexpr const char* kMensagemSemIdioma = "I have just walked # meters on the zembra";

// Gives null for a language without a block, which leaves it to the caller to decide what to keep.
// The blocks are constants with static storage, so the pointer needs no release.
const Bloco* BlocoDe(Idiomas idioma) {
    // The unsigned type lets one comparison cover both ends: ja is 6 and passes 6 < 7, TOTAL is 7
    // and fails, and a negative value would wrap to a huge number and fail too.
    const auto i = static_cast<size_t>(idioma);
    return i < kBlocos.size() ? kBlocos[i] : nullptr;
}

}  // namespace

std::unique_ptr<Textos> Textos::instance;
// Drops the table instead of refilling it, so the next GetInstance builds one for the language
// current at that moment. Since no language is read here, the order relative to the language's own
// reset does not matter. Pointers from GetInstance and references from GetTexto dangle afterwards
// and have to be fetched again.
const engine::StaticReset Textos::s_reset([] { instance.reset(); });

// The language is looked at only when the table is created. If the table is built in English and
// the language is then set to Portuguese, further calls still return the English texts until
// AtualizarTextos runs. Check and creation take no lock, so the first call must not be made from
// two threads at once.
Textos* Textos::GetInstance() {
    if (!instance) {
        instance = std::make_unique<Textos>();
        // A newly constructed Textos holds 34 empty strings, so it must be filled before it is
        // handed out. This also passes the language to the Gui, an effect the first GetTexto
        // therefore has too.
        instance->AtualizarTextos();
    }
    return instance.get();
}

// Goes through GetInstance, so no setup call is needed before the first draw. The result refers to
// the string inside the table: a later AtualizarTextos rewrites it in place, so a kept reference
// then reads the new language, while a pointer taken from its c_str() may no longer be valid.
const std::string& Textos::GetTexto(TextosEnum t) {
    return GetInstance()->getTexto(t);
}

// The enum value is the index, with no range check: CQ_Latao is 25 and reads the 26th string,
// while TOTAL is 34, one past the last element, and must not be passed.
const std::string& Textos::getTexto(TextosEnum t) const {
    return textos[static_cast<size_t>(t)];
}

// Has to run after IdiomaHelper::SetIdioma, since it reads the language from there and takes no
// argument. Repeating it for the same language gives the same table.
void Textos::AtualizarTextos() {
    const Bloco* bloco = BlocoDe(IdiomaHelper::GetIdioma());
    // A value without a block leaves both the table and the Gui's language as they were: a filled
    // table keeps its previous language, a new one keeps its empty entries.
    if (!bloco) {
        return;
    }
    // Source and destination both take their length from TextosEnum::TOTAL, so the copy fits
    // exactly and leaves no entry of the old language behind.
    std::copy(bloco->begin(), bloco->end(), textos.begin());
    // The fonts that stand in for Japanese or Cyrillic characters are ranked for the language.
    engine::Gui::setLanguage(IdiomaHelper::GetIdiomaString());
}

// The order of the steps matters: join the sentence, adapt the decimal mark, then escape it and
// append the hashtags. In Portuguese, a distance formatted as 12.3 gives "Eu acabei de andar 12,3
// metros na zembra nesse jogo incrível" before escaping. No member is used, so the post follows a
// SetIdioma at once, even before AtualizarTextos has refreshed the table.
std::string Textos::GetTextoTwitter(float vlDistancia) const {
    const Idiomas idioma = IdiomaHelper::GetIdioma();
    const auto i = static_cast<size_t>(idioma);
    // The join relies on formatN1 giving a string object, since two bare const char* values cannot
    // be added. The index has the same unsigned range check as in BlocoDe.
    std::string texto =
        i < kMensagens.size()
            ? kMensagens[i].antes + engine::Culture::formatN1(vlDistancia) + kMensagens[i].depois
            : kMensagemSemIdioma;
    // Portuguese writes decimals with a comma. The replacement covers the whole sentence, not just
    // the number, which works because neither Portuguese piece contains a full stop; one added
    // there would become a comma. The Russian text does contain one, after its abbreviation for
    // meters, so the same replacement would alter its wording.
    if (idioma == Idiomas::pt) {
        std::replace(texto.begin(), texto.end(), '.', ',');
    }
    // Only the sentence is escaped. The "&" and "=" of the hashtags parameter are URL syntax and
    // must stay as they are, or the tags would become part of the post's text. The result starts
    // with a bare value, so the caller has to put a query parameter's name and "=" in front of it.
    std::string url = engine::Culture::escapeUrlQuery(texto) + "&hashtags=ZembraVaruto";
    if (GameInfo::GetPlataformaAndroid() == PlataformaAndroid::GOOGLE_PLAY) {
        // The tags form a comma-separated list in one parameter, so on this platform the result
        // ends in "&hashtags=ZembraVaruto,GooglePlay". Added after the escaping, the comma stays a
        // plain one.
        url += ",GooglePlay";
    }
    return url;
}
