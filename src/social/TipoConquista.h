#pragma once
// The kind of an achievement; INDEFINIDO entries never unlock.
enum class TipoConquista { INDEFINIDO = 0, DISTANCIA = 1, EQUILIBRIO = 2 };
