#pragma once
// Base of the character's run components: they start disabled, so nothing of theirs runs while
// the main menu shows, and the run driver enables them all at once with the message
// "Inicializar".
#include "platform/core/component.h"

class ScriptDoJogador : public engine::Component {
public:
    ScriptDoJogador() {
        setEnabled(false);
        onMessage("Inicializar", [this] { Inicializar(); });
    }

    void Inicializar() { setEnabled(true); }
    void Finalizar() { destroy(); }
};
