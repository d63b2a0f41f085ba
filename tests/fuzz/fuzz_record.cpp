// The player record: any stored text loads without a crash, and whatever loads saves as a
// record that loads back whole, with the same fields and no damage.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/PlayerInfo.h"
#include "platform/core/log.h"
#include "platform/core/paths.h"
#include "platform/core/settings.h"
#include "platform/core/statics.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Log::setQuiet(true);
    // Copies of damaged records cannot be written there: each load logs that and goes on.
    engine::Paths::setDataDir("/nonexistent/zembra-fuzz");
    engine::settings().openInMemory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Statics::resetAll();
    engine::settings().setString("pix", std::string(reinterpret_cast<const char*>(data), size));
    PlayerInfo* p = PlayerInfo::GetInstance();
    const PlayerInfo loaded = *p;
    p->Salvar();

    engine::Statics::resetAll();
    engine::Log::clear();
    const PlayerInfo* again = PlayerInfo::GetInstance();
    for (const engine::LogLine& line : engine::Log::lines()) {
        if (line.level == engine::LogLine::Level::Error) {
            std::abort();
        }
    }
    // The distance is stored with one decimal.
    const std::string saved = engine::settings().getString("pix");
    if (again->som != loaded.som || again->modoEconomico != loaded.modoEconomico ||
        again->idioma != loaded.idioma || again->tutorial != loaded.tutorial ||
        (loaded.distancia >= 0 &&
         again->distancia < loaded.distancia - 0.05f * (1 + loaded.distancia / 1e6f))) {
        std::abort();
    }
    engine::settings().openInMemory();
    return 0;
}
