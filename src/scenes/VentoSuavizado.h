#pragma once
// The run driver's gust as the eye should take it: the gust changes sign many times a second,
// so its size is averaged for how hard the wind blows, and the gust itself over longer for the
// way the wind leans. No wind while the run driver is off (the menu).
class GameManager;

class VentoSuavizado {
public:
    // The smoothed gust's size at which the wind looks its strongest: about what the run driver
    // blows once the wind is at its full strength.
    static constexpr float kRajadaForte = 12;

    void Atualizar(const GameManager* gm, float dt);

    // How hard the wind blows, 0 (calm) to 1 (strongest).
    float Forca() const { return forca; }
    // The way it leans: + towards the walker's right, where a positive gust pushes him.
    float Direcao() const { return direcao; }

private:
    float forca = 0;
    float direcao = 0;
};
