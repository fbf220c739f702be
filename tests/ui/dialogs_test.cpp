#include "ui/dialogs.h"

#include <gtest/gtest.h>

namespace tr8::ui {
namespace {

TEST(DecimalValue, ReadsDigitsAsAnUnsignedNumber) {
    EXPECT_EQ(DecimalValue(""), 0);
    EXPECT_EQ(DecimalValue("0"), 0);
    EXPECT_EQ(DecimalValue("007"), 7);
    EXPECT_EQ(DecimalValue("256"), 256);
    EXPECT_EQ(DecimalValue("999"), 999);
}

TEST(CallTrain, OnlyDifferentSequenceNumbersInAnyOrder) {
    for (const char* good : {"1", "2", "3", "12", "13", "21", "23", "31", "32", "123", "132", "213",
                             "231", "312", "321"}) {
        EXPECT_TRUE(IsCallTrain(good)) << good;
    }
    for (const char* bad : {"", "0", "4", "11", "22", "33", "112", "121", "333", "1234", "12a"}) {
        EXPECT_FALSE(IsCallTrain(bad)) << bad;
    }
}

}  // namespace
}  // namespace tr8::ui
