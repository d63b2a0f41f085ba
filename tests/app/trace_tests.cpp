// The trace line of a frame: JSON that any reader takes, whatever the numbers are.
#include <gtest/gtest.h>

#include <limits>

#include "app/trace.h"
#include "platform/core/object.h"
#include "player/PlayerStatus.h"
#include "support/engine_test.h"

namespace {

class TraceTest : public EngineTest {};

// printf's %.6f wrote "nan" and "inf", which JSON readers refuse.
TEST_F(TraceTest, NumbersThatAreNotFiniteAreWrittenAsNull) {
    engine::Object& personagem = engine.createObject("Personagem");
    personagem.setPosition({0, 0, 12.5f});
    PlayerStatus& status = personagem.addComponent<PlayerStatus>();
    frame();
    struct Caso {
        float equilibrio;
        const char* escrito;
    };
    for (const Caso& c : {Caso{-3.25f, "\"balance\":-3.250000,"},
                          Caso{std::numeric_limits<float>::quiet_NaN(), "\"balance\":null,"},
                          Caso{std::numeric_limits<float>::infinity(), "\"balance\":null,"}}) {
        status.equilibrio = c.equilibrio;
        const std::string linha = TraceLine(engine);
        SCOPED_TRACE(linha);
        EXPECT_NE(linha.find(c.escrito), std::string::npos);
        EXPECT_NE(linha.find("\"z\":12.500000,"), std::string::npos);
        EXPECT_EQ(linha.find("nan"), std::string::npos);
        EXPECT_EQ(linha.back(), '}');
    }
}

}  // namespace
