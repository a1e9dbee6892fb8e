#include "editor/model/memo_source.h"
#include <gtest/gtest.h>
TEST(Smoke, Builds) {
    TMemoSource s(nullptr);
    s.SetTextUtf8("abc");
    EXPECT_EQ(s.GetLineCount(), 1);
}
