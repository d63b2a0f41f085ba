/*
 * Keeps at most one interstitial ad in a component that outlives scene changes, and moves it
 * through a cycle of request, load, show and replacement. A request hands the SDK a callback that
 * stores the loaded ad and attaches its handlers; closing it or failing to open it raises the
 * matching event and then requests the next. The waiting time and the loading flag are static, so
 * they can be read without an instance. Callers are expected to ask whether an ad may be offered
 * before showing it, since showing does not check the waiting time.
 */
#include "ads/AnunciosHelper.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "zembra/config.h"

AnunciosHelper* AnunciosHelper::instance = nullptr;
bool AnunciosHelper::carregandoAnuncio = false;
float AnunciosHelper::tmpUltimoAdVisto = 0;
float AnunciosHelper::intervaloEntreAnuncios = 30;
std::string AnunciosHelper::requestId = config::kAdInterstitialId;

namespace {

// Puts the statics back to the same values as their initializers above, so a reset leaves the
// state of a fresh start. It only forgets the instance and does not destroy it.
const engine::StaticReset resetAnuncios([] {
    AnunciosHelper::instance = nullptr;
    AnunciosHelper::carregandoAnuncio = false;
    AnunciosHelper::tmpUltimoAdVisto = 0;
    AnunciosHelper::intervaloEntreAnuncios = 30;
    AnunciosHelper::requestId = config::kAdInterstitialId;
});

}  // namespace

void AnunciosHelper::onCreate() {
    instance = this;
    engine::AdSdk::initialize([] {});
    // The engine keeps its low-memory handlers for good, so this one checks that its
    // component is still there.
    engine::Engine::current().addLowMemoryHandler([vivo = liveness()] {
        const auto v = vivo.lock();
        if (v && v->alive) {
            engine::Log::info("OnLowMemory");
        }
    });
    object().keepAcrossScenes();
}

void AnunciosHelper::onDestroy() {
    if (_interstitialAd) {
        _interstitialAd->destroy();
        _interstitialAd.reset();
    }
    // The check keeps an older component from clearing the pointer when a newer one has already
    // taken its place.
    if (instance == this) {
        instance = nullptr;
    }
}

void AnunciosHelper::RequisitarAnuncio() {
    engine::Log::info("Requisitando Anuncio AdMob");
    engine::Log::info("Requisitando Anuncio AdMob Intersticial (Starting ad)");
    // The ad held so far is released first, so until the new one arrives there is none to show.
    if (_interstitialAd) {
        _interstitialAd->destroy();
        _interstitialAd.reset();
    }
    engine::Log::info("Loading the interstitial ad.");
    // The answer may come after this component is gone, so the callback holds a Ref and drops the
    // result when it no longer points to anything.
    engine::AdSdk::loadInterstitial(
        requestId, engine::AdRequest{},
        [eu = engine::Ref<AnunciosHelper>(this)](std::optional<engine::Interstitial> anuncio,
                                                 std::optional<engine::AdError> erro) {
            if (eu) {
                eu->AoCarregar(std::move(anuncio), std::move(erro));
            }
        });
    carregandoAnuncio = true;
}

void AnunciosHelper::AoCarregar(std::optional<engine::Interstitial> anuncio,
                                std::optional<engine::AdError> erro) {
    // An error counts as failure even when an ad comes with it, and that ad is then released here.
    // An ad already held stays untouched.
    if (!anuncio || erro) {
        engine::Log::error("interstitial ad failed to load an ad with error : " +
                           (erro ? erro->message : std::string()));
        if (anuncio) {
            anuncio->destroy();
        }
        return;
    }
    engine::Log::info("Interstitial ad loaded with response : " + anuncio->responseInfo());
    // Two requests in flight: the later ad replaces the earlier, which is released.
    if (_interstitialAd) {
        _interstitialAd->destroy();
    }
    _interstitialAd = std::move(anuncio);
    // The handlers are attached to the stored ad, after the move, and not to the parameter it came
    // from.
    RegistrarEventos(*_interstitialAd);
}

void AnunciosHelper::RegistrarEventos(engine::Interstitial& anuncio) {
    const engine::Ref<AnunciosHelper> eu(this);
    anuncio.onPaid([](int64_t valor, const std::string& moeda) {
        engine::Log::info("Interstitial ad paid " + std::to_string(valor) + " " + moeda + ".");
    });
    anuncio.onImpression([] { engine::Log::info("Interstitial ad recorded an impression."); });
    anuncio.onClicked([] { engine::Log::info("Interstitial ad was clicked."); });
    anuncio.onOpened([] { engine::Log::info("Interstitial ad full screen content opened."); });
    anuncio.onClosed([eu] {
        if (eu) {
            eu->AoFecharAnuncio();
        }
    });
    anuncio.onFailedToOpen([eu](const engine::AdError& erro) {
        if (eu) {
            eu->AoFalharAoAbrirAnuncio(erro);
        }
    });
}

void AnunciosHelper::AoFecharAnuncio() {
    engine::Log::info("Interstitial ad full screen content closed.");
    // Despite its name this holds the time after which the next ad may be offered: closing at 100
    // s with an interval of 30 stores 130, and TemAnuncio needs a time strictly above that.
    tmpUltimoAdVisto = engine::Time::time() + intervaloEntreAnuncios;
    // Listeners are called before the next request, which releases the ad that has just closed.
    AoFechar.Disparar();
    RequisitarAnuncio();
}

void AnunciosHelper::AoFalharAoAbrirAnuncio(const engine::AdError& erro) {
    engine::Log::error("Interstitial ad failed to open full screen content with error : " +
                       erro.message);
    // The waiting time is left as it was, because no ad was seen.
    AoFalharAoAbrir.Disparar();
    RequisitarAnuncio();
}

// Asking also changes state: a yes clears the loading flag. At the start the stored time is 0, so
// only a loaded ad and a clock past zero are needed.
bool AnunciosHelper::TemAnuncio() {
    const bool pode = engine::Time::time() > tmpUltimoAdVisto && TemAnuncioCarregado();
    if (pode) {
        carregandoAnuncio = false;
    }
    return pode;
}

bool AnunciosHelper::TemAnuncioCarregado() const {
    return _interstitialAd && _interstitialAd->canShow();
}

// The flag is brought up to date here, when someone asks, and not when the load finishes. Without
// an instance the last value is returned.
bool AnunciosHelper::CarregandoAnuncio() {
    if (instance && instance->TemAnuncioCarregado()) {
        carregandoAnuncio = false;
    }
    return carregandoAnuncio;
}

void AnunciosHelper::MostrarAnuncio() {
    if (!TemAnuncioCarregado()) {
        engine::Log::error("Interstitial ad is not ready yet.");
        return;
    }
    engine::Log::info("Showing interstitial ad.");
    _interstitialAd->show();
}
