// The trace line of a frame: JSON that any reader takes, whatever the numbers are.
#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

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

// The writer keeps the character it found from frame to frame; once he is destroyed, the lines
// follow the one who replaces him, and a frame without anyone has no character's fields.
TEST_F(TraceTest, WrittenLinesFollowTheCharacterThatReplacesADestroyedOne) {
    std::ostringstream saida;
    {
        TraceWriter trace(saida);
        const auto quadro = [&] {
            frame();
            trace.Write(engine);
        };
        const auto personagem = [&](float z) -> engine::Object& {
            engine::Object& o = engine.createObject("Personagem");
            o.setPosition({0, 0, z});
            o.addComponent<PlayerStatus>();
            return o;
        };
        engine::Object& primeiro = personagem(1);
        quadro();
        primeiro.destroy();
        quadro();
        personagem(2);
        quadro();
        trace.Flush();
    }
    std::istringstream linhas(saida.str());
    std::vector<std::string> escritas;
    for (std::string linha; std::getline(linhas, linha);) {
        escritas.push_back(linha);
    }
    ASSERT_EQ(escritas.size(), 3U);
    EXPECT_NE(escritas[0].find("\"z\":1.000000,"), std::string::npos) << escritas[0];
    EXPECT_EQ(escritas[1].find("\"z\":"), std::string::npos) << escritas[1];
    EXPECT_NE(escritas[2].find("\"z\":2.000000,"), std::string::npos) << escritas[2];
    EXPECT_EQ(escritas[2], TraceLine(engine));
}

}  // namespace
