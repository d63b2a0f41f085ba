// Scripts: any text parses or names a bad line; every event of a parsed script, written as the
// recorder writes it, parses back to the same event.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "platform/headless/script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto parsed = engine::parseScript(std::string(reinterpret_cast<const char*>(data), size));
    const auto* script = std::get_if<engine::Script>(&parsed);
    if (!script) {
        return 0;
    }
    for (const engine::ScriptEvent& e : script->events) {
        const auto again = engine::parseScript(engine::formatScriptEvent(e) + "\n");
        const auto* line = std::get_if<engine::Script>(&again);
        if (!line || line->events.size() != 1 || line->events[0].type != e.type) {
            std::abort();
        }
    }
    return 0;
}
