#pragma once
// The score screen after a run: the distance, the best distance and a new-record badge, and the
// buttons home, play again, share and the social service's views. It fades itself in and leaves
// by fading the scene to black, showing an ad when one is ready, and reloading the scene.
#include <memory>

#include "platform/core/component.h"
#include "platform/core/task.h"
#include "platform/gui/skin.h"
#include "screens/Utilidades.h"

class GUIRects;
class GameManager;

class TelaDePontos : public engine::Component {
public:
    bool montado = false;
    bool saindo = false;
    float distancia = 0;
    float distanciaRecorde = 0;
    bool novoRecorde = false;
    std::shared_ptr<const engine::Skin> guiSkin;
    GUIRects* guiRects = nullptr;
    float alfa = 0;
    // The distance as the count-up shows it, and whether the count has arrived.
    float distanciaMostrada = 0;
    bool contagemTerminada = false;
    static constexpr float kDuracaoDaContagem = 0.9f;

    // Wires the end of the run driver's runs to the screen layer: the music stops and the
    // game-over sound plays at the fall, and the score screen opens on the run driver's object
    // with the result.
    static void LigarAoFimDaCorrida(GameManager& gm);
    // Takes the result of the run and starts the fade-in.
    void Montar(float d, float dr, bool nRecorde);
    // Handler of the ad's close (and of its failure to open): reloads the scene.
    void RecarregarJogo();
    void Tweetar();

    void onCreate() override;
    void onStart() override;
    void onFrame() override;
    void onGui() override;

private:
    engine::Task MostrarGUI();
    engine::Task SairDoMenu();
    engine::Task ContarDistancia();

    // Seconds since the new-record badge came, which pops in over this time.
    float tempoDoSelo = 0;
    static constexpr float kDuracaoDoSelo = 0.3f;
    engine::Rect RetanguloDoSelo() const;

    DistanciaEscrita textoDistancia;
    DistanciaEscrita textoRecorde;

    void Botoes();
};
