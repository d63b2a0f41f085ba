/*
 * Checks that the store target falls back to the application's own store when none is set, when it
 * is set to an empty string, and again after the statics are reset.
 */
#include "platform/services/store.h"

#include <gtest/gtest.h>

#include "platform/core/app_identity.h"
#include "platform/core/statics.h"

TEST(Store, AnswersTheApplicationsStoreUnlessToldOtherwise) {
    engine::Statics::resetAll();
    EXPECT_EQ(engine::Store::target(), engine::appIdentity().store);
    engine::Store::setTarget("AMAZON");
    EXPECT_EQ(engine::Store::target(), "AMAZON");
    engine::Store::setTarget("");
    EXPECT_EQ(engine::Store::target(), engine::appIdentity().store);
    engine::Store::setTarget("SAMSUNG");
    engine::Statics::resetAll();
    EXPECT_EQ(engine::Store::target(), engine::appIdentity().store);
}
