#include "platform/services/store.h"

#include <gtest/gtest.h>

#include "platform/core/statics.h"
#include "zembra/config.h"

TEST(Store, AnswersTheBuildSettingUnlessToldOtherwise) {
    engine::Statics::resetAll();
    EXPECT_EQ(engine::Store::target(), config::kStore);
    engine::Store::setTarget("AMAZON");
    EXPECT_EQ(engine::Store::target(), "AMAZON");
    engine::Store::setTarget("");
    EXPECT_EQ(engine::Store::target(), config::kStore);
    engine::Store::setTarget("SAMSUNG");
    engine::Statics::resetAll();
    EXPECT_EQ(engine::Store::target(), config::kStore);
}
