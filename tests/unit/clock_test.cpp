#include <gtest/gtest.h>

#include "clock.h"

TEST(Clock, Placeholder) { EXPECT_EQ(pos::makesnum2(7), "07"); }
