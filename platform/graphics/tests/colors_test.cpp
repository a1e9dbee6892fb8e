#include "platform/graphics/colors.h"

#include "platform/core/exceptions.h"

#include <gtest/gtest.h>

TEST(Colors, RedIsTheLowByte) {
    EXPECT_EQ(RGB(0x12, 0x34, 0x56), 0x563412u);
    EXPECT_EQ(ColorToRGB(clRed), 0x0000FFu);
    EXPECT_EQ(RGBToPixel(ColorToRGB(clRed)), 0xFFFF0000u);
    EXPECT_EQ(PixelToRGB(0xFF00FF00u), ColorToRGB(clLime));
}

TEST(Colors, SystemColoursResolveThroughTheTable) {
    EXPECT_EQ(clWindow, TColor(0xFF000005));
    EXPECT_EQ(clBtnFace, TColor(0xFF00000F));
    EXPECT_EQ(ColorToRGB(clWindow), RGB(255, 255, 255));
    EXPECT_EQ(ColorToRGB(clBtnShadow), RGB(128, 128, 128));
    EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(GetSysColor(999), 0u);
}

TEST(Colors, StringConversions) {
    struct Case {
        const char *Text;
        TColor Expected;
    } cases[] = {
        {"clRed", clRed},    {"CLRED", clRed}, {"clBtnFace", clBtnFace}, {"$00FF0000", clBlue},
        {"0x0000FF", clRed}, {"255", clRed},   {"-16777201", clBtnFace}, {"$FF000005", clWindow},
        {"clNone", clNone},  {"0X10", 16},
    };
    for (const auto &c : cases)
        EXPECT_EQ(StringToColor(c.Text), c.Expected) << c.Text;
    for (const char *bad : {"", "red", "$", "0x", "12a", "$1FFFFFFFF", "99999999999"})
        EXPECT_THROW(StringToColor(bad), EConvertError) << bad;
    try {
        StringToColor("clRedd");
        ADD_FAILURE() << "no error for an unknown name";
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), "'clRedd' is not a valid integer value");
    }
}

TEST(Colors, ToStringRoundTrips) {
    EXPECT_EQ(ColorToString(clRed), "clRed");
    EXPECT_EQ(ColorToString(clWindowText), "clWindowText");
    EXPECT_EQ(ColorToString(0x123456), "$00123456");
    for (TColor c : {clRed, clBtnFace, TColor(0x123456), clNone, clDefault})
        EXPECT_EQ(StringToColor(ColorToString(c)), c);
    int count = 0;
    GetColorValues([&](const AnsiString &name) {
        TColor c;
        EXPECT_TRUE(IdentToColor(name, c)) << name;
        ++count;
    });
    EXPECT_GT(count, 40);
}
