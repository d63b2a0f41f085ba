// The random look and motion of pooled scenery objects.
#include <set>

#include "support/run_fixture.h"

namespace {

class SceneryTest : public EngineTest {};

TEST_F(SceneryTest, EachActivationDrawsHeadingHeightAndSpeed) {
    engine::Object& o = engine.createObject("Balao");
    // Only the heading, the y angle, is drawn. The x and z angles are set to other values than 0
    // so that the test sees them survive each draw.
    o.setEulerAngles({10, 0, 20});
    o.setPosition({4, 0, 30});
    auto& c = o.addComponent<ObjetoDeCenario>();
    c.yRotRandom = c.yPosRandom = c.yPosVelRandom = true;
    c.yPosVel = 1;
    // The draws happen on activation, so the object has to be off before each setActive(true).
    o.setActive(false);
    std::set<float> alturas;
    for (int i = 0; i < 200; ++i) {
        o.setActive(true);
        const engine::Vector3 p = o.position();
        const engine::Vector3 e = o.eulerAngles();
        alturas.insert(p.y);
        EXPECT_EQ(p.y, std::round(p.y));
        EXPECT_GE(p.y, -5);
        EXPECT_LE(p.y, 5);
        EXPECT_FLOAT_EQ(p.x, 4);
        EXPECT_FLOAT_EQ(p.z, 30);
        EXPECT_NEAR(e.x, 10, 1e-3);
        EXPECT_NEAR(e.z, 20, 1e-3);
        EXPECT_NEAR(e.y, std::round(e.y), 1e-3);
        o.setActive(false);
        // The range holds for the first draw, made from the yPosVel of 1 set above.
        if (i == 0) {
            EXPECT_GE(c.yPosVel, 1);
            EXPECT_LE(c.yPosVel, 2);
        }
    }
    // With equal chances, a given height is missed by all 200 draws with probability (10/11)^200,
    // about 5 in a billion.
    EXPECT_EQ(alturas.size(), 11u);  // every whole height from -5 to 5 comes up
}

TEST_F(SceneryTest, AnimatedObjectsRiseAtTheirSpeed) {
    engine::Object& o = engine.createObject("Balao");
    auto& c = o.addComponent<ObjetoDeCenario>();
    c.yPosAnimado = true;
    c.yPosVel = 1.5f;
    frame();
    runFor(2);
    // 2 s at 1.5 units a second make 3. The tolerance leaves room for the extra frame before,
    // worth 0.025.
    EXPECT_NEAR(o.position().y, 3.0f, 0.03f);
}

TEST_F(SceneryTest, AtMostOneDetailShowsAboutAThirdOfTheTime) {
    engine::Object& o = engine.createObject("Ilha");
    auto& c = o.addComponent<ObjetoDeCenario>();
    for (int i = 0; i < 3; ++i) {
        c.detalhes.push_back(&engine.createObject("d" + std::to_string(i), &o));
    }
    int comDetalhe = 0;
    const int vezes = 3000;
    for (int i = 0; i < vezes; ++i) {
        o.setActive(false);
        o.setActive(true);
        int ativos = 0;
        for (auto& d : c.detalhes) {
            ativos += d->activeSelf() ? 1 : 0;
        }
        EXPECT_LE(ativos, 1);
        // As at most one detail is active, this sum is the number of activations that showed one.
        comDetalhe += ativos;
    }
    // With a chance of 1/3 and 3,000 draws the standard deviation is about 0.009, so 0.04 leaves
    // more than four of them.
    EXPECT_NEAR(comDetalhe / double(vezes), 1.0 / 3, 0.04);
}

}  // namespace
