/*
 * Starts the request once, then polls its outcome each frame until it settles.
 */
#include "screens/AbrirLink.h"

#include "platform/services/url_opener.h"
#include "screens/Aviso.h"

// Both arguments are passed by value, so they live in the coroutine frame across suspensions.
engine::Task AbrirLink(std::string url, std::function<void()> aoAbrir) {
    const engine::UrlOpener::Request pedido = engine::UrlOpener::openUrl(url);
    while (engine::UrlOpener::outcome(pedido) == engine::UrlOutcome::Pending) {
        co_await engine::nextFrame();
    }
    if (engine::UrlOpener::outcome(pedido) == engine::UrlOutcome::Failed) {
        Aviso::Mostrar(TextosEnum::Pagina_nao_abriu);
    } else if (aoAbrir) {
        aoAbrir();
    }
}
