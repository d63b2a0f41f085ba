#pragma once
// Interstitial ads between runs: one is loaded ahead, offered when at least
// `intervaloEntreAnuncios` seconds of game time have passed since the last one closed, shown,
// and its close announced to whoever waits for it; then the next one is loaded.
#include <optional>
#include <string>

#include "ads/Evento.h"
#include "platform/core/component.h"
#include "platform/services/ads_sdk.h"

class AnunciosHelper : public engine::Component {
public:
    static AnunciosHelper* instance;
    static bool carregandoAnuncio;
    static float tmpUltimoAdVisto;
    static float intervaloEntreAnuncios;
    static std::string requestId;

    std::optional<engine::Interstitial> _interstitialAd;
    // Called when a shown ad closes.
    Evento AoFechar;
    // Called when a shown ad fails to open, so a caller waiting for AoFechar can go on.
    Evento AoFalharAoAbrir;

    static AnunciosHelper* GetInstance() { return instance; }
    static bool CarregandoAnuncio();

    void RequisitarAnuncio();
    bool TemAnuncio();
    bool TemAnuncioCarregado() const;
    void MostrarAnuncio();
    const std::optional<engine::Interstitial>& GetAnuncio() const { return _interstitialAd; }

    void onCreate() override;
    void onDestroy() override;

private:
    void AoCarregar(std::optional<engine::Interstitial> anuncio,
                    std::optional<engine::AdError> erro);
    void RegistrarEventos(engine::Interstitial& anuncio);
    void AoFecharAnuncio();
    void AoFalharAoAbrirAnuncio(const engine::AdError& erro);
};
