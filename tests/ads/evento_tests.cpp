/*
 * Checks which handlers Evento calls and in what order, above all when a handler changes the
 * subscriptions in the middle of a raise. Handlers report by appending their name to the shared
 * list g_chamadas. The fixture's Disparar empties that list, raises the event and returns a copy,
 * so each comparison sees one raise alone.
 */
#include <string>
#include <vector>

#include "ads/Evento.h"
#include "support/engine_test.h"

namespace {

std::vector<std::string> g_chamadas;

struct Ouvinte {
    std::string nome;
    Evento* evento = nullptr;
    // Must be set before TirarOutro or InscreverOutro runs, since both dereference it without a
    // check.
    Ouvinte* outro = nullptr;

    void A() { g_chamadas.push_back(nome + ".A"); }
    void B() { g_chamadas.push_back(nome + ".B"); }
    void SairSozinho() {
        g_chamadas.push_back(nome + ".sair");
        evento->Desinscrever(*this, &Ouvinte::SairSozinho);
    }
    void TirarOutro() {
        g_chamadas.push_back(nome + ".tirar");
        evento->Desinscrever(*outro, &Ouvinte::A);
    }
    void InscreverOutro() {
        g_chamadas.push_back(nome + ".inscrever");
        evento->Inscrever(*outro, &Ouvinte::A);
    }
};

struct Componente : engine::Component {
    void A() { g_chamadas.push_back("componente.A"); }
};

class EventoTest : public EngineTest {
protected:
    Evento evento;
    Ouvinte x{"x", &evento};
    Ouvinte y{"y", &evento};

    EventoTest() { g_chamadas.clear(); }
    std::vector<std::string> Disparar() {
        g_chamadas.clear();
        evento.Disparar();
        return g_chamadas;
    }
};

using Lista = std::vector<std::string>;

TEST_F(EventoTest, HandlersRunInTheOrderTheySubscribed) {
    evento.Inscrever(y, &Ouvinte::B);
    evento.Inscrever(x, &Ouvinte::A);
    evento.Inscrever(y, &Ouvinte::A);
    EXPECT_EQ(Disparar(), (Lista{"y.B", "x.A", "y.A"}));
    EXPECT_EQ(Disparar(), (Lista{"y.B", "x.A", "y.A"}));
}

TEST_F(EventoTest, UnsubscribingTakesOffOnlyTheSameObjectAndOperation) {
    evento.Inscrever(x, &Ouvinte::A);
    evento.Inscrever(x, &Ouvinte::B);
    evento.Inscrever(y, &Ouvinte::A);
    evento.Inscrever(x, &Ouvinte::A);
    evento.Desinscrever(x, &Ouvinte::A);
    // Taking off the first of the two equal entries would give x.B, y.A, x.A instead.
    EXPECT_EQ(Disparar(), (Lista{"x.A", "x.B", "y.A"})) << "the latest of two equal ones";
    // y is subscribed, but with A, so matching the object alone is not enough.
    evento.Desinscrever(y, &Ouvinte::B);
    EXPECT_EQ(evento.Quantidade(), 3) << "nothing equal, nothing taken off";
}

TEST_F(EventoTest, AHandlerCanUnsubscribeItselfWhileTheEventIsRaised) {
    evento.Inscrever(x, &Ouvinte::A);
    evento.Inscrever(x, &Ouvinte::SairSozinho);
    evento.Inscrever(y, &Ouvinte::A);
    // y.A stands right after the entry that removes itself, where a list shifted in mid-raise
    // would skip it.
    EXPECT_EQ(Disparar(), (Lista{"x.A", "x.sair", "y.A"}));
    EXPECT_EQ(Disparar(), (Lista{"x.A", "y.A"}));
    EXPECT_EQ(evento.Quantidade(), 2);
}

TEST_F(EventoTest, AHandlerTakenOffByAnotherDuringTheRaiseIsNotCalledAfterwards) {
    x.outro = &y;
    evento.Inscrever(x, &Ouvinte::TirarOutro);
    evento.Inscrever(y, &Ouvinte::A);
    EXPECT_EQ(Disparar(), (Lista{"x.tirar"}));
}

TEST_F(EventoTest, AHandlerAddedDuringTheRaiseIsFirstCalledAtTheNext) {
    x.outro = &y;
    evento.Inscrever(x, &Ouvinte::InscreverOutro);
    EXPECT_EQ(Disparar(), (Lista{"x.inscrever"}));
    // This raise subscribes y.A a second time, yet only the entry from the first raise is called.
    EXPECT_EQ(Disparar(), (Lista{"x.inscrever", "y.A"}));
}

TEST_F(EventoTest, ADestroyedComponentIsPassedOver) {
    Componente& c = engine.createObject("c").addComponent<Componente>();
    evento.Inscrever(c, &Componente::A);
    evento.Inscrever(x, &Ouvinte::A);
    EXPECT_EQ(Disparar(), (Lista{"componente.A", "x.A"}));
    // Nobody unsubscribes the component; the final count of 1 shows that the event dropped its
    // entry rather than just skipping it.
    c.object().destroy();
    frame();
    EXPECT_EQ(Disparar(), (Lista{"x.A"}));
    EXPECT_EQ(evento.Quantidade(), 1);
}

}  // namespace
