#pragma once
// The game's scenes, as an editor would hold them: objects, templates, field values, clips,
// sounds and the GUI skin. Registered with the engine by name.
#include <string_view>

namespace engine {
class Engine;
}

inline constexpr const char* CENA_INICIAL = "Splash";
inline constexpr const char* CENA_JOGO = "Jogo";

void RegistrarCenas();
void CenaSplash(engine::Engine& e);
void CenaJogo(engine::Engine& e);
