/*
 * Checks how GameInfo turns the store target into an Android platform: of the texts tried, the
 * exact "AMAZON" gives AMAZON and the others fall back to GOOGLE_PLAY. The target is static state
 * of the process, so the fixture resets it on both sides of each test.
 */
#include "data/GameInfo.h"

#include <gtest/gtest.h>

#include "platform/core/statics.h"
#include "platform/services/store.h"
#include "zembra/config.h"

namespace {

class GameInfoTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Statics::resetAll(); }
    void TearDown() override { engine::Statics::resetAll(); }
};

TEST_F(GameInfoTest, StoreTargetOfTheBuild) {
    struct Case {
        const char* store;
        PlataformaAndroid plataforma;
    };
    // SAMSUNG is never an answer, not even for a Samsung build.
    for (const Case& c : {Case{"AMAZON", PlataformaAndroid::AMAZON},
                          Case{"GOOGLE_PLAY", PlataformaAndroid::GOOGLE_PLAY},
                          Case{"SAMSUNG", PlataformaAndroid::GOOGLE_PLAY},
                          Case{"amazon", PlataformaAndroid::GOOGLE_PLAY},
                          Case{"F-DROID", PlataformaAndroid::GOOGLE_PLAY}}) {
        engine::Store::setTarget(c.store);
        EXPECT_EQ(GameInfo::GetPlataformaAndroid(), c.plataforma) << c.store;
    }
}

TEST_F(GameInfoTest, DefaultBuildFollowsItsConfiguration) {
    // No target is set here, so the answer comes from the build's own configuration; deriving the
    // expected value from kStore lets the test hold for any store it names.
    const PlataformaAndroid esperada = std::string(config::kStore) == "AMAZON"
                                           ? PlataformaAndroid::AMAZON
                                           : PlataformaAndroid::GOOGLE_PLAY;
    EXPECT_EQ(GameInfo::GetPlataformaAndroid(), esperada);
}

TEST_F(GameInfoTest, AskedAnewOnEveryCall) {
    engine::Store::setTarget("AMAZON");
    EXPECT_EQ(GameInfo::GetPlataformaAndroid(), PlataformaAndroid::AMAZON);
    // An answer cached by the first call would still be AMAZON after this.
    engine::Store::setTarget("GOOGLE_PLAY");
    EXPECT_EQ(GameInfo::GetPlataformaAndroid(), PlataformaAndroid::GOOGLE_PLAY);
}

}  // namespace
